#include <algorithm>

#include <fmt/core.h>

#include "devices/chdu/checksum.h"
#include "devices/chdu/handler.h"
#include "devices/fiscal/status_frame.h"
#include "foundation/bytes.h"
#include "foundation/date_time.h"
#include "model/nolta_model.h"
#include "model/pos/requests.h"
#include "model/pos/status_documents.h"
#include "model/printer_use.h"
#include "output/status_files.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/message_channel.h"

namespace nolta::qm3100::bll {
namespace {

using namespace std::string_view_literals;
using platform::kNoWindow;
using platform::Message;
using platform::WindowHandle;

constexpr std::size_t kStatusBytes = 5;

/// Busy, offline, and no memory.
constexpr std::string_view kNoStatus = "1\x1A\0\0\0\0T:0;F:0;D:0;"sv;

/// The same name always gives the same number, and none gives 0.
unsigned messageIdOf(std::string_view name)
{
    return 0xC000U | CHDU::crc16(name);
}

std::int32_t packedIpcStatus(std::string status)
{
    status.resize(1 + sizeof(std::int32_t));
    return static_cast<std::int32_t>(bytesToUInt32BE(status.substr(1)));
}

/// Names the channel, what stands in its way and what to do: without it the POS of this till would reach another
/// program, or none.
std::string channelFailureText(std::string_view name, const std::system_error& error)
{
    const std::filesystem::path socket = platform::MessageChannel::socketPath(name);
    const std::errc cause{error.code().value()};
    std::string text = "Nepodarilo sa zaregistrovať aplikáciu: "_cp1250;
    if (name.empty())
        return text + "[MESSAGES] idMessage je prázdne. Zadajte ho v config.ini."_cp1250;
    if (cause == std::errc::address_in_use) {
        return text + "kanál "_cp1250 + platform::pathText(socket) +
               " už drží iný spustený program tohto účtu a správy POS by dostal on. Ukončite ho, alebo dajte tejto "
               "pokladnici v config.ini vlastné [MESSAGES] idMessage."_cp1250;
    }
    if (cause == std::errc::permission_denied || cause == std::errc::not_a_directory ||
        cause == std::errc::too_many_symbolic_link_levels) {
        return text + platform::pathText(socket.parent_path()) +
               " nie je priečinok len tohto účtu: patrí inému, doň môžu zapisovať aj iné, alebo je to odkaz či "
               "súbor. Odstráňte ho; program si ho vytvorí znova."_cp1250;
    }
    return text + platform::convertText(error.what(), platform::CodePage::Utf8, platform::CodePage::Cp1250);
}

}  // namespace

unsigned NoltaModel::registerWindowMessage(std::string_view name)
{
    try {
        openMessageChannel(name);
    } catch (const FmException& error) {
        logError(error);
    }
    return windowMessageId_;
}

void NoltaModel::openMessageChannel(std::string_view name)
{
    const auto forward = [this](WindowHandle sender, Message message) {
        postToMain([=, this] { onWindowMessage(sender, message); });
    };
    platform::mainThread().synchronize([&] {
        if (channel_ && channelName_ == name)
            return;
        channel_.reset();
        posWindow_ = kNoWindow;
        windowMessageId_ = 0;
        try {
            if (name.empty())
                throw std::system_error(std::make_error_code(std::errc::invalid_argument), "idMessage");
            channel_ = std::make_unique<platform::MessageChannel>(name, forward);
            channelName_ = name;
            windowMessageId_ = messageIdOf(name);
        } catch (const std::system_error& error) {
            throw FmException(errc::kMessageNotRegistered, channelFailureText(name, error));
        }
    });
}

void NoltaModel::onWindowMessage(WindowHandle sender, Message message)
{
    if (!channel_ || (callbacks_.commandCallback && callbacks_.commandCallback(message.wParam)))
        return;

    // An lParam other than 0 is the POS's name for its own window, and here the connection is that window.
    const WindowHandle named = message.lParam != 0 ? sender : kNoWindow;
    if (message.wParam == pos::kAnnounceWindow) {
        posWindow_ = named;
        channel_->post(posWindow_, {pos::kAnnounceWindow, 0});
        return;
    }
    if (posWindow_ == kNoWindow)
        return;

    const WindowHandle target = named != kNoWindow ? named : posWindow_;
    if (message.wParam == pos::kReadRealTimeStatus)
        answerWhenIdle(&NoltaModel::replyIpcStatus, target);
    else if (isChannelMode())
        answerInChannelMode(target, message.wParam);
}

void NoltaModel::answerInChannelMode(WindowHandle target, std::uint32_t request)
{
    switch (request) {
    case pos::kTakeBill:
        return takeBillOnRequest(target);
    case pos::kReadInfo:
        return answerWhenIdle(&NoltaModel::replyPrinterInfo, target);
    case pos::kReadStatus:
        return answerWhenIdle(&NoltaModel::replyPrinterStatus, target);
    case pos::kAskAccepting:
        return answer(target, {request, isAccepting()});
    default:
        return answer(target, {request, 0});
    }
}

void NoltaModel::takeBillOnRequest(WindowHandle target)
{
    if (intake_.isHeld() || !intake_.listener())
        return answer(target, {pos::kTakeBill, pos::kBusy});
    setListening(true);
    startBill({.loader = intake_.listener()->nextLoader(), .origin = Bill::Origin::PosMessage, .resultWindow = target});
}

void NoltaModel::answerWhenIdle(void (NoltaModel::*replyTo)(WindowHandle), WindowHandle target)
{
    whenIdle([=, this] {
        try {
            (this->*replyTo)(target);
        } catch (const std::exception& error) {
            logError(error);
        }
    });
}

void NoltaModel::replyPrinterInfo(WindowHandle target)
{
    bool hasData = false;
    try {
        hasData = getPrinterInfo(true, true).hasData();
    } catch (const std::exception& error) {
        logError(error);
    }
    answer(target, {pos::kReadInfo, hasData});
}

void NoltaModel::replyPrinterStatus(WindowHandle target)
{
    const PrinterUse use(*this);
    if (!printer_)
        return;
    std::int16_t rawStatus = 0;
    const be::PrinterStatus status = printer_->status(&rawStatus);
    if (rawStatus == 0 && printerModel() == dal::PrinterModel::Px3100)  // From this printer 0 would mean "ready".
        rawStatus = static_cast<std::int16_t>(dal::statusWord(dal::statusFrameFor(status)));
    answer(target, {pos::kReadStatus, rawStatus});
}

void NoltaModel::replyIpcStatus(WindowHandle target)
{
    const Message status{pos::kReadRealTimeStatus, packedIpcStatus(ipcStatusString())};
    if (channel_)
        channel_->post(target, status);
    if (isChannelMode())
        answer(target, {pos::kReadRealTimeStatus, 0});  // POS programs expect the echo of an unknown request as well.
}

std::string NoltaModel::ipcStatusString()
{
    const PrinterUse use(*this);
    std::string status = printer_ ? chdu().readIR() : "";
    if (status.empty())
        return std::string(kNoStatus);
    if (status.size() > kStatusBytes)
        std::replace_if(status.begin() + 1, status.begin() + 1 + kStatusBytes, std::not_fn(isStatusByte), '\0');
    return status;
}

void NoltaModel::answer(WindowHandle target, Message message)
{
    if (channel_)
        channel_->post(target, message);
    if (config_.debug)
        logIpcMessage(message);
}

void NoltaModel::logIpcMessage(Message message) const
{
    dal::Streams::appendToMessageLog(fmt::format("H:{} A:{} R:{} MSG_RE {}, {}{}", kNoWindow, posWindow_, messageId(),
                                                 message.wParam, message.lParam,
                                                 formatTime(localNow(), "(%d.%m.%Y %H:%M:%S)")));
}

}  // namespace nolta::qm3100::bll
