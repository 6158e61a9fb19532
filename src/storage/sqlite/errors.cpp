#include "storage/sqlite/errors.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "platform/code_page.h"

namespace nolta::qm3100::dal {

bool SQLite3Error::mayPass() const
{
    constexpr int kPrimaryCode = 0xff;
    switch (code_ & kPrimaryCode) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_PROTOCOL:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
        return true;
    default:
        return false;
    }
}

SkippedRowError::SkippedRowError(std::string_view table, Change change)
    : SQLite3Error("Riadok tabuľky "_cp1250 + std::string(table) +
                       (change == Change::Write ? " sa nezapísal"_cp1250 : " sa neodstránil"_cp1250) +
                       " a databáza neuviedla prečo."_cp1250,
                   SQLITE_CONSTRAINT_TRIGGER)
{}

namespace {

std::string tableName(std::string_view table)
{
    if (table == "Item")
        return "položiek"_cp1250;
    if (table == "Tender")
        return "platieb";
    return "dokladov";
}

}  // namespace

DamagedIndexError::DamagedIndexError(std::string_view path, std::string_view index, std::string_view table,
                                     std::string_view consequence)
    : SQLite3Error(
          fmt::format(
              fmt::runtime("Databáza predaja {0} je poškodená: jej index {1} nesúhlasí s tabuľkou {2}. {3} Ukončite "
                           "program a skontrolujte databázu príkazom sqlite3 \"{0}\" \"PRAGMA integrity_check\". Ak "
                           "hlási len chyby indexov, opraví ich príkaz sqlite3 \"{0}\" \"REINDEX\"."_cp1250),
              path, index, tableName(table),
              consequence.empty()
                  ? "Súčty z neho by nezodpovedali dokladom, preto sa nič nespočítalo ani neuzavrelo."_cp1250
                  : std::string(consequence)),
          SQLITE_CORRUPT),
      path_(path),
      index_(index),
      table_(table)
{}

}  // namespace nolta::qm3100::dal
