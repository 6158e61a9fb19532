#pragma once

#include <string>

namespace nolta {

constexpr char kEtx = '\x03';
constexpr char kAck = '\x06';
constexpr char kNak = '\x15';
constexpr char kEsc = '\x1B';

// The commands of the job language. See docs/jobs.md.
inline const std::string kEscb = "\033b";              ///< Receipt.
inline const std::string kEscB = "\033B";              ///< Invoice payment.
inline const std::string kEscV = "\033V";              ///< Deposit.
inline const std::string kEscv = "\033v";              ///< Withdrawal.
inline const std::string kEscN = "\033N";              ///< Invalid document.
inline const std::string kEsck = "\033k";              ///< Total of a document.
inline const std::string kEsce = "\033e";              ///< End of a job.
inline const std::string kEscG = "\033G";              ///< Location registration.
inline const std::string kEscn = "\033n";              ///< Non-fiscal text.
inline const std::string kEscF = "\033F";              ///< Block of printer data.
inline const std::string kEsci = "\033i";              ///< Identification.
inline const std::string kEscI = "\033I";              ///< Record of the last document.
inline const std::string kEsco = "\033o";              ///< Open the cash drawer.
inline const std::string kEscDc1 = "\033\x11";         ///< Short status.
inline const std::string kEscDc2 = "\033\x12";         ///< Short status.
inline const std::string kEscBang = "\033!";           ///< Status and JSON queries.
inline const std::string kEscPlus = "\033+";           ///< Settings.
inline const std::string kEscPlusT = "\033+T";         ///< Switch the test mode.
inline const std::string kEscPlusT1 = "\033+T1\033e";  ///< Test mode on.
inline const std::string kEscPlusT0 = "\033+T0\033e";  ///< Test mode off.
inline const std::string kEscPlusd = "\033+d";         ///< Set the VAT rates.
inline const std::string kEscc = "\033c";              ///< Print a copy of the last document.
inline const std::string kEscC = "\033C";              ///< Print a copy of a numbered document.
inline const std::string kEscq = "\033q";              ///< Read the last document.
inline const std::string kEscQ = "\033Q";              ///< Read a numbered document.
inline const std::string kEscU = "\033U";              ///< Read a document's identifiers.
inline const std::string kEscg = "\033g";              ///< Log query.
inline const std::string kEscL = "\033L";              ///< Status query.
inline const std::string kEscd = "\033d";              ///< Daily closure.
inline const std::string kEscx = "\033x";              ///< Intermediate closure.
inline const std::string kEscm = "\033m";              ///< Monthly closure.
inline const std::string kEscXS = "\033XS";            ///< Report for a range of numbers.
inline const std::string kEscXD = "\033XD";            ///< Report for a range of dates.
inline const std::string kEscS = "\033S";              ///< Send all offline documents.
inline const std::string kEscHash = "\033#";           ///< Begins a CHDU request, so no job may hold it.

// Printer commands.
inline const std::string kEscEmphasisOn = "\033E\x01";
inline const std::string kEscEmphasisOff = "\033E0";
inline const std::string kEscFont0 = "\033M0";  ///< Font A.
inline const std::string kEscFont1 = "\033M1";  ///< Font B, the smaller.

}  // namespace nolta
