#pragma once

#include <cstdint>

/// The numbers in the messages of the POS. See docs/pos.md.
namespace nolta::qm3100::bll::pos {

// What the POS asks of the model.
constexpr std::uint32_t kAnnounceWindow = 0;
constexpr std::uint32_t kTakeBill = 1;
constexpr std::uint32_t kReadInfo = 2;
constexpr std::uint32_t kReadStatus = 3;
constexpr std::uint32_t kAskAccepting = 4;
constexpr std::uint32_t kReadRealTimeStatus = 0xFF08;

// The answers to kTakeBill, beside an error's code.
constexpr std::int32_t kBillDone = 0;
constexpr std::int32_t kBusy = 2;

// The operator's commands, which the host carries out.
constexpr std::uint32_t kCopyLastDocument = 0xFF01;
constexpr std::uint32_t kIntermediateReport = 0xFF02;
constexpr std::uint32_t kDailyClosure = 0xFF03;
constexpr std::uint32_t kSendOffline = 0xFF04;
constexpr std::uint32_t kConnectPrinter = 0xFF05;
constexpr std::uint32_t kShowChduInfo = 0xFF06;
constexpr std::uint32_t kShowInfo = 0xFF07;

}  // namespace nolta::qm3100::bll::pos
