/*
 * Turns a failure of the sales database into the Slovak text the operator reads, in code page
 * 1250. Two error types already carry finished wording and pass through unchanged, ahead of
 * everything else. The others are sorted by SQLite's primary result code, and codes without a
 * sentence of their own fall to a second look at the message text.
 */
#include "storage/failure_text.h"

#include <optional>

#include <fmt/format.h>
#include <sqlite3.h>

#include "platform/code_page.h"

namespace nolta::qm3100::dal {
namespace {

/// The text without SQLite's own line breaks, ended with a stop.
std::string asSentence(std::string text)
{
    // Breaks turn into spaces before the trimming below, so that a trailing one goes too:
    // "locked\n" becomes "locked ", then "locked", then "locked." with its stop.
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // An empty text stays empty instead of becoming a lone stop.
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

/// What follows `prefix` in the text, if it begins so.
std::optional<std::string> after(std::string_view text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return std::nullopt;
    return std::string(text.substr(prefix.size()));
}

// SQLite reports a missing table or column under its general error code, so only the beginning of
// the message tells them apart: "no such table: Item" yields the name Item.
std::string reasonOf(const SQLite3Error& failure, std::string_view path)
{
    const std::string_view text = failure.what();
    if (const auto table = after(text, "no such table: "))
        return fmt::format(fmt::runtime("V databáze predaja {} chýba tabuľka {}."_cp1250), path, *table);
    if (const auto column = after(text, "no such column: "))
        return fmt::format(fmt::runtime("V databáze predaja {} chýba stĺpec {}."_cp1250), path, *column);
    return fmt::format(fmt::runtime("Databáza predaja {} ohlásila chybu: {}"_cp1250), path, asSentence(failure.what()));
}

}  // namespace

std::string failureText(const SQLite3Error& failure, std::string_view path)
{
    if (dynamic_cast<const SkippedRowError*>(&failure) || dynamic_cast<const DamagedIndexError*>(&failure))
        return failure.what();  // Said so already.
    // Only the literal is converted from UTF-8. The path is put in afterwards as it is, so it must
    // already be in code page 1250.
    const auto said = [&](std::string_view text) {
        return fmt::format(
            fmt::runtime(platform::convertText(text, platform::CodePage::Utf8, platform::CodePage::Cp1250)), path);
    };
    // Extended result codes keep the primary one in their low byte: SQLITE_IOERR_READ is 266, and
    // 266 & 0xff is 10, SQLITE_IOERR. Without the mask such codes would miss their case.
    constexpr int kPrimaryCode = 0xff;
    switch (failure.code() & kPrimaryCode) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        return said(
            "Databázu predaja {} teraz zamyká iný program. Ukončite program, ktorý ju zamyká, a skúste to znova.");
    case SQLITE_FULL:
        return said("Disk s databázou predaja {} je plný. Uvoľnite disk a skúste to znova.");
    case SQLITE_READONLY:
        return said(
            "Do databázy predaja {} sa nedá zapisovať. Povoľte programu zápis do nej aj do jej priečinka a "
            "skúste to znova.");
    case SQLITE_PERM:
        return said("Program nemá prístup k databáze predaja {}. Povoľte mu ho a skúste to znova.");
    case SQLITE_IOERR:
        return said("Disk zlyhal pri čítaní alebo zápise databázy predaja {}. Skontrolujte disk a skúste to znova.");
    case SQLITE_CANTOPEN:
        return said("Databáza predaja {} sa nedá otvoriť. Skontrolujte jej priečinok a skúste to znova.");
    case SQLITE_NOMEM:
        return said("Programu nestačila pamäť na prácu s databázou predaja {}. Skúste to znova.");
    case SQLITE_INTERRUPT:
        return said("Práca s databázou predaja {} sa prerušila. Skúste to znova.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        // The path appears twice, in the sentence and in the command, hence the numbered
        // placeholders.
        return said(
            "Databáza predaja {0} je poškodená. Ukončite program a skontrolujte ju príkazom sqlite3 \"{0}\" "
            "\"PRAGMA integrity_check\".");
    case SQLITE_CONSTRAINT:
        return fmt::format(fmt::runtime("Databáza predaja {} zápis odmietla s dôvodom: {}"_cp1250), path,
                           asSentence(failure.what()));
    default:
        return reasonOf(failure, path);
    }
}

}  // namespace nolta::qm3100::dal
