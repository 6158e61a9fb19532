/*
 * Holds the texts of two shell scripts and puts them on disk. The path functions build on
 * programFile, and the writers hand a text to platform::replaceFile. writeMissingScripts ties
 * these together: it makes the folders and then writes a script only where none exists.
 */
#include "output/scripts.h"

#include "foundation/errors.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "platform/code_page.h"
#include "platform/files.h"

namespace nolta::qm3100::dal {
namespace {

// The script changes to its own folder first, so its status path and a relative file name count
// from there. Later results go through finish, which appends the full number to the status file
// but exits with its low eight bits: -101, too few arguments, exits as 155, and -102, a refused
// recipient, as 154. Otherwise the number is curl's exit code. A sender that is no address gives
// way to the login name. The text starts right after the parenthesis because #! must be the file's
// first bytes.
constexpr std::string_view kEmailScript = R"sh(#!/bin/sh
# RK3100WIN EMAIL CLIENT: odoslanie dokladu programom curl
#
# Vstupne parametre:
# 1. smtp_srv
# 2. smtp_port
# 3. from
# 4. to
# 5. smtp_name
# 6. smtp_psw  ("-": heslo je na standardnom vstupe)
# 7. file_name
# 8. dokl_number  (nie je pozadovane)
# Premenna RK3100_CA_FILE moze urcit subor s doveryhodnymi certifikatmi.

CDPATH='' cd -- "$(dirname -- "$0")" || exit
sts_file=mail/email.sts

# Vysledok spracovania musi byt smerovany do stavoveho suboru.
finish() {
    mkdir -p -m 700 mail
    printf '%s \r\n' "$1" >>"$sts_file"
    exit $(($1 & 255))
}

# Text v uvodzovkach, ako ho cita curl.
quoted() {
    printf '"%s"' "$(printf '%s\n' "$1" | LC_ALL=C sed 's/[\\"]/\\&/g')"
}

is_address() {
    case $1 in
    *[!A-Za-z0-9@._+=%-]* | *@*@*) return 1 ;;
    ?*@?*) return 0 ;;
    *) return 1 ;;
    esac
}

# Kontrola minimalneho poctu argumentov
[ $# -ge 7 ] || finish -101

# Nacitanie vstupnych parametrov
smtp_srv=$1
smtp_port=$2
smtp_from=$3
to=$4
smtp_name=$5
smtp_psw=$6
file_name=$7
dokl_number=${8-}
[ "$smtp_psw" != - ] || IFS= read -r smtp_psw
is_address "$smtp_from" || smtp_from=$smtp_name
is_address "$to" || finish -102

# SSL komunikacia
smtp_ssl=--ssl-reqd
# Akakolvek komunikacia
# smtp_ssl=--ssl

# Obsah spravy
mail_subject="Subject: eKASA PX3100WIN doklad:$dokl_number"
mail_from="From: eKASA <$smtp_from>"
mail_comments="Comments: Blocek zo zariadenia eKASA PX3100WIN"
mail_text="Blocek zo zariadenia eKASA PX3100WIN"

# Prikazovy riadok vidi kazdy pouzivatel pocitaca, preto ide heslo cez standardny vstup.
options() {
    [ -z "$smtp_name" ] || printf 'user = %s\n' "$(quoted "$smtp_name:$smtp_psw")"
    [ -z "${RK3100_CA_FILE-}" ] || printf 'cacert = %s\ncapath = /dev/null\n' "$(quoted "$RK3100_CA_FILE")"
}

options | curl -q --config - --silent --show-error --globoff --noproxy '*' --connect-timeout 5 --max-time 35 \
    --url "smtp://$smtp_srv:$smtp_port/PX3100WIN" "$smtp_ssl" --mail-from "$smtp_from" --mail-rcpt "$to" \
    -F "=$mail_text;type=text/plain" -F "file=@$(quoted "$file_name");encoder=base64" \
    -H "$mail_subject" -H "$mail_from" -H "To: <$to>" -H "$mail_comments" \
    -H "Date: $(LC_ALL=C date -u '+%a, %d %b %Y %H:%M:%S +0000')"
finish $?
)sh";

// The updater is looked for beside the script. Arguments left out become empty, so a missing
// firmware name fails the check for the file and ends with status 1. The upgrade's status is saved
// before unit-status runs, which would overwrite $?, and becomes the exit status once the operator
// has pressed Enter.
constexpr std::string_view kFirmwareScript = R"sh(#!/bin/sh
# CHDU3100 Firmware update SW

# Definicia parametrov
path_service=$(dirname -- "$0")
service=CHDU3100_fwupd.exe
comport=${1-}
paramBaud=${2-}
chdu_fw=${3-}

say() {
    printf '%s\n' "$@"
}

finish() {
    say "Pokracujte klavesom Enter..."
    read -r _
    exit "$1"
}

updater() {
    "$path_service/$service" --chdu-port "$comport" --chdu-baud-rate "$paramBaud" "$@"
}

rule="========================================================="
say "$rule" " Napalovanie firmware CHDU3100" "$rule" \
    " Parametre serioveho portu" \
    " - port = $comport" \
    " - baud = $paramBaud" \
    " - adresar = $(dirname -- "$chdu_fw")" \
    " - flash subor = $(basename -- "$chdu_fw")" \
    "$rule"

if [ ! -e "$path_service/$service" ]; then
    say "Program $service neexistuje" "Ukoncujem napalovanie"
    finish 1
fi
if [ ! -e "$chdu_fw" ]; then
    say "subor $chdu_fw" "Subor neexistuje, prerusujem napalovanie"
    finish 1
fi

updater unit-sfw-upgrade "$chdu_fw"
upgrade_status=$?
say "Cakajte prosim..." "Vycitane udaje z CHDU" "$rule"
updater unit-status
say "$rule"
finish "$upgrade_status"
)sh";

// Logs the error instead of throwing it, so writeMissingScripts goes on to the next item.
void logUnwritable(const std::string& path)
{
    logError(Streams::Error("'" + path + "' sa nedá vytvoriť."_cp1250));
}

}  // namespace

std::string mailFolder()
{
    return programFile("mail");
}

std::string emailScript()
{
    return programFile("sendEmail.bat");
}

std::string emailStatusFile()
{
    // The e-mail script spells out this path itself, relative to its own folder, so a new name
    // here needs the same change there.
    return joinPath(mailFolder(), "email.sts");
}

std::string firmwareFolder()
{
    return programFile("CHDU3100_FW");
}

std::string firmwareScript()
{
    return joinPath(firmwareFolder(), "CHDU3100_FWUPD.bat");
}

// The program runs only a script that no other account may change, so it writes its own so, whatever the file mode
// mask would let others do. /bin/sh runs a script that is not executable.
bool writeEmailScript(std::string_view path)
{
    // replaceFile gives an error code, which is true on failure; the negation turns it into
    // success.
    return !platform::replaceFile(path, kEmailScript, platform::Access::OwnerOnly);
}

bool writeFirmwareScript(std::string_view path)
{
    return !platform::replaceFile(path, kFirmwareScript, platform::Access::OwnerOnly);
}

void writeMissingScripts()
{
    // The firmware script lies in one of these folders, so they have to come before it.
    if (!ensureDirectory(mailFolder(), platform::Access::OwnerOnly))
        logUnwritable(mailFolder());
    if (!ensureDirectory(firmwareFolder(), platform::Access::OwnerOnly))
        logUnwritable(firmwareFolder());
    // The write is tried only if the file is absent, so an entry in the log means a failed write,
    // not an existing script.
    if (!fileExists(emailScript()) && !writeEmailScript(emailScript()))
        logUnwritable(emailScript());
    if (!fileExists(firmwareScript()) && !writeFirmwareScript(firmwareScript()))
        logUnwritable(firmwareScript());
}

}  // namespace nolta::qm3100::dal
