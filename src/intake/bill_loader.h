#pragma once

#include <memory>
#include <string>
#include <utility>

#include "foundation/errors.h"
#include "intake/receipt.h"

namespace nolta::qm3100::dal {

/// One bill as it was handed over.
class IBillLoader {
public:
    virtual ~IBillLoader() = default;

    /// The bill's one document, classified. A bill with more behind its ESC e, an ESC F block without its ETX, or a
    /// location with another record is refused whoever carries it out. `readAttributes` is for a job that the program
    /// carries out itself: it also reads its receipt or location data, and refuses records in front of the first one
    /// and a command with more behind it than ESC e. Raises -553 for a forbidden sequence or frame, -1001 when no
    /// sequence leads the job, and the readers' errors.
    std::unique_ptr<be::Receipt> readReceipts(bool readAttributes) const;

    /// Of a bill that `readReceipts` refuses: the command that leads it, when the bill is refused only for what stands
    /// in front of that command, such as stray bytes that a POS sent ahead of its question. Such a bill holds no
    /// document, so its failure is that of its command. Null for any other bill, which may have been meant for one.
    std::unique_ptr<be::Receipt> commandBehindRefusedFront(bool readAttributes) const;

    /// The bill in the job language. May raise when the bill must be converted first.
    virtual std::string text() const = 0;

    /// The bytes as they were received. Never raises.
    virtual const std::string& data() const = 0;

    /// Whether there is a job at all. One that holds nothing is still a job, which fails.
    virtual bool hasData() const { return !data().empty(); }

    /// A job that its listener could not take whole. It fails when it is read, and may have no data at all.
    virtual bool isRefused() const { return false; }

    /// Of a job that outgrew the limit, at least so many bytes that `data` lacks; 0 when `data` is all that came.
    virtual std::size_t bytesLeftOut() const { return 0; }
};

/// A bill in memory.
class BufferBillLoader : public IBillLoader {
public:
    BufferBillLoader() = default;
    explicit BufferBillLoader(std::string data) : data_(std::move(data)) {}
    BufferBillLoader(const char* bytes, std::size_t count) : data_(bytes, count) {}

    std::string text() const override { return data_; }
    const std::string& data() const override { return data_; }

protected:
    std::string data_;
};

/// A job that did not arrive whole, or could not be read. Reading it raises the reason, so that it is refused like any
/// faulty job; its data is what did arrive of it.
class RefusedBillLoader : public BufferBillLoader {
public:
    RefusedBillLoader(std::string data, FmException reason, std::size_t bytesLeftOut = 0)
        : BufferBillLoader(std::move(data)), reason_(std::move(reason)), bytesLeftOut_(bytesLeftOut)
    {}

    std::string text() const override { throw reason_; }
    bool isRefused() const override { return true; }
    std::size_t bytesLeftOut() const override { return bytesLeftOut_; }

private:
    FmException reason_;
    std::size_t bytesLeftOut_;
};

}  // namespace nolta::qm3100::dal
