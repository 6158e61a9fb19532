#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devices/chdu/handler.h"
#include "devices/chdu/info.h"
#include "devices/fiscal/fiscal.h"
#include "devices/fiscal/full_info.h"
#include "devices/fiscal/printer_status.h"
#include "devices/link/printer_model.h"
#include "ekasa/model/chdu_document_filter.h"
#include "intake/conversion/px2100_receipt_parser.h"
#include "model/bill.h"
#include "model/bill_intake.h"
#include "model/device_lock.h"
#include "model/documents/chdu_records.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/pending_documents.h"
#include "model/documents/start_picture.h"
#include "output/device_reporter.h"
#include "output/mail/email.h"
#include "platform/main_thread.h"
#include "platform/message_channel.h"
#include "settings/configuration.h"
#include "storage/interval.h"
#include "storage/summary_service.h"

namespace nolta {
namespace CHDU {
class IHandler;
}
namespace EKasa {
class Auth;
class Client;
class Location;
}  // namespace EKasa
namespace OpenSSL {
class Pkcs12;
}
namespace qm3100::dal {
class Fiscal2100;
class Fiscal3100;
class IPrinter;
enum class ClosureKind : std::int32_t;
enum class PrinterRequest;
}  // namespace qm3100::dal
}  // namespace nolta

namespace nolta::qm3100::bll {

struct IssuedDocument;

/// What the model tells its host, beside what goes through `UserInterface`. Each may be empty.
struct ModelCallbacks {
    /// The record of the last document has changed. Called on any thread.
    std::function<void(const be::FullInfo&)> infoCallback;

    /// This location is about to be registered. Called on the bill worker.
    std::function<void(const EKasa::Location&)> locationCallback;

    /// Sees each message of the POS first, on the main thread, and returns true for one that it has taken care of.
    std::function<bool(std::uint32_t wParam)> commandCallback;
};

/// The print manager without its windows: it takes bills one at a time and carries each from the POS to the paper.
///
/// Any thread may call an operation unless it says otherwise. One that needs the printer waits until the printer is
/// free, so the main thread, which should not stand still for a whole bill, calls such operations through `whenIdle`.
/// Failures are raised, as `FmException` or as the standard exceptions of the layers below.
class NoltaModel {
public:
    /// Opens the listener, but takes no bill before `endStartUp`. Raises -1102 when a library is missing, -1240
    /// when the listener's port is taken, and -1004 when the POS's message channel cannot be opened: another program
    /// would answer the POS in its place. Needs a `platform::MainThread` that outlives it.
    explicit NoltaModel(ModelCallbacks callbacks = {});

    /// Main thread. Lets a bill in progress finish. No other thread may still be inside an operation.
    ~NoltaModel();

    // Taking bills: nolta_model.cpp and bill_worker.cpp.

    void endStartUp(bool deviceReady);
    void setListening(bool listening) { intake_.setListening(listening); }
    bool isAccepting() const { return intake_.isAccepting(); }

    /// Main thread. No error has stopped the model, even if it accepts no bill at this moment.
    bool isListening() const { return intake_.isListening(); }

    /// No bill is taken, not even on the POS's request, while the result lives.
    [[nodiscard]] BillIntake::Hold pauseIntake() { return BillIntake::Hold(intake_); }

    /// Main thread. Takes no more bills, and makes a batch of offline documents end after the current one.
    void beginClosing();

    /// Main thread. Start-up, a bill or another operation has the printer.
    bool isBusy() const;

    /// Main thread. Runs the task now or, while `isBusy`, as soon as that has passed.
    void whenIdle(platform::Task task);

    /// Main thread. Hands a job of the operator's to the bill worker, whose errors go to the user interface.
    /// False, with nothing done, while the model is busy or a device error has stopped it.
    /// `onEnd`, if any, is called on the main thread once the job has ended, with whether it stands.
    [[nodiscard]] bool submitPrintJob(std::string job, std::function<void(bool stands)> onEnd = {});
    [[nodiscard]] bool buildLocationBill(const EKasa::Location& location);

    /// Notes the error with the last bill in "fmerr.bin", and stops listening.
    void writeErrorFile(const FmException& error);

    // Messages of the POS: pos/window_messages.cpp.

    /// Opens the message channel under that name in place of the present one. Returns `messageId`, which is 0 when
    /// the channel could not be opened; that is logged.
    unsigned registerWindowMessage(std::string_view name);

    /// As `registerWindowMessage`, but raises -1004 with the cause and what to do when the channel cannot be opened.
    void openMessageChannel(std::string_view name);

    /// 0 while no channel is open.
    unsigned messageId() const { return windowMessageId_; }

    // The printer: printer_connection.cpp.

    /// Never waits.
    dal::PrinterModel printerModel() const { return printerModel_; }

    /// For start-up, before the printer is connected: takes up the record of the last document that the program
    /// wrote before it ended, so that the POS reads what it was told, whatever the printer's last document is. A file
    /// that is not the program's own, or is damaged, is logged and left out: the printer's last document counts then.
    void restoreLastDocument();
    /// For start-up, once the printer is connected and before the start books anything: notes the books' last receipt,
    /// which a sale that the start books would hide, so that `holdBooksAgainstTheChdu` still finds what books restored
    /// from a backup lack.
    void noteBooksAtTheStart();

    /// The first connection, which also reads the last document of a printer that is ready.
    [[nodiscard]] be::PrinterStatus connectPrinter();

    /// For start-up, once the printer has been connected or has failed to be, and before the listener opens: finishes
    /// each document that was under way when the program ended as far as it stands, makes the record of the last
    /// document say so, puts its job aside and tells the operator. A sale that the books cannot take now is booked
    /// later. Raises nothing: documents/interrupted.cpp.
    void settleInterruptedDocuments();

    /// For start-up, once the record of the last document is what the start leaves it: from now on a POS's question
    /// for it that nothing of its sender waits before is answered at once, also while the operator reads a notice of
    /// the start. What else arrives waits for the start to end.
    void answerQuestionsDuringStart();

    /// Once the printer answers again after a start or a reconnect: writes the CHDU records that documents which stand
    /// still wait for, and books their sales. A record that the CHDU still refuses is said, and waits. Raises nothing:
    /// documents/kept_documents.cpp.
    void writeKeptRecords();

    /// While nothing on the disk tells whether eKasa holds the number that the next receipt would take: that number,
    /// for the operator to look up in eKasa. Raises what the CHDU raises.
    std::optional<std::string> numberToCheck();
    /// The operator's own act at the till, never the POS's, a printer that comes back or a restart: eKasa does not
    /// hold the number that `numberToCheck` gave, and receipts take numbers again. Does nothing when that is no longer
    /// the number to check, and returns whether the numbers are free now. Raises nothing.
    bool releaseCheckedNumbers(std::string_view checkedNumber);

    /// For the length of one reconnect or of an offline document's record, or from a document's record to the end of
    /// its bill: once the CHDU has left a request unanswered, nothing more is asked of it, on this connection or the
    /// next, so that a CHDU that keeps silent holds the till up for one silence, not for one at each step. What it was
    /// to give stays as it was: a kept record stays kept, and the next document is refused. One made while another
    /// lives shares its watch.
    class OneSilence {
    public:
        explicit OneSilence(NoltaModel& model);
        OneSilence(const OneSilence&) = delete;
        OneSilence& operator=(const OneSilence&) = delete;
        ~OneSilence();

    private:
        NoltaModel& model_;
        std::lock_guard<DeviceLock> lock_;
        const bool isOwn_;  ///< Not within another.
        CHDU::SilenceWatch watch_;
    };

    /// Main thread. Runs the work, which may wait a silence of the CHDU out, on a thread of its own, and meanwhile
    /// answers a POS's question for its last document that nothing of its sender waits before at once, from the record,
    /// which the work must leave alone. What else arrives waits for its turn. Passes on what the work raises.
    void answeringMeanwhile(const std::function<void()>& work);

    /// Raises -510 unless the printer is ready afterwards.
    void reconnectPrinter();
    void disconnectPrinter();

    /// A failure of the link is logged and gives `CommunicationError`. Raises -1235 when a link that is opened for
    /// each job cannot be opened.
    be::PrinterStatus checkPrinter();

    /// The condition that the last look at the printer found, without asking it again; `NotConfigured` without one.
    be::PrinterStatus printerStatus();

    /// How a printer with those settings, which may be null, would fare. The running one stays.
    be::PrinterStatus testPrinterConfig(const PrinterConfig* settings);

    /// Saves the configuration record and rebuilds from it what has changed. What cannot be rebuilt is reported, not
    /// raised. Listening stays off. Returns whether the settings were saved.
    bool reloadConfiguration();

    // Its state and settings: printer_state.cpp.

    /// Reads the last document's record from the printer. The record of a failed document stays, and so does one that
    /// a start took up or settled. Raises -1006.
    be::FullInfo getPrinterInfo(bool force, bool writeFiles);

    /// The printer's answer to a command job.
    std::string queryFiscal(std::string_view job);
    std::string printerVersionText();
    std::string realTimeStatusJson();
    bool isTestMode();
    void setTestMode(bool on);
    VatRates getVatRates();
    std::array<std::uint16_t, 3> getNewVatRates() const;
    std::array<std::string, 10> tenderLabels() const { return config_.tender; }
    void openCashDrawer();
    void testCashDrawer(int kind);

    // The CHDU and the register's identity: chdu_identity.cpp and documents/checks.cpp.

    /// Empty without a PX2100-family printer.
    CHDU::Info getChduInfo();
    std::string chduInfoText();
    std::string chduSerialNumber();

    /// Null without a printer or without the CHDU's record.
    std::unique_ptr<OpenSSL::Pkcs12> loadCertificate();
    std::unique_ptr<EKasa::Auth> loadIdentity();

    /// Installs the identity in the CHDU. False, after a notice, when it does not pass its check.
    /// Raises -1007 without a printer, -1119 for another taxpayer's CHDU and -1123 when the operator gives up.
    [[nodiscard]] bool writeAuthToChdu(const EKasa::Auth& auth);

    /// Checks the CHDU's capacity, identity and date and, if asked, settles the document that the server rejected.
    void checkChduCapacity(bool correctErrorReceipt);

    // Offline documents: documents/offline.cpp.

    /// Documents are waiting, and the server answers.
    bool offlineSendPossible();

    /// Sends at most that many, or with 0 all. Ends at the first that stays offline, and raises at one that is
    /// rejected.
    void sendOfflineBatch(int maxCount);
    std::vector<std::string> getOfflineDocuments(const EKasa::ChduDocumentFilter& filter);
    void printOfflineDocuments(const EKasa::ChduDocumentFilter& filter);

    // Reports and copies: reports.cpp.

    /// A PX3100 makes its own reports, as jobs: main thread only, and -510 when `submitPrintJob` refuses.
    void printDailyReport();
    void printIntermediateReport();
    void printMonthlyReport();
    void printReport(const be::Interval& interval);

    /// Both raise -1120 when the CHDU holds no such printout.
    void checkPrintedCopy();
    void printParagonCopy(std::string_view documentNumber);

    void openSummaryService();

private:
    class PrinterUse;
    enum class Sending { First, Repeated };

    // nolta_model.cpp
    void postToMain(platform::Task task, std::chrono::milliseconds delay = {});
    void runIdleTasks();
    void openListener();
    void onJobsDropped();
    dal::HaltedAnswer answerWhileHalted(std::string_view job, const std::vector<std::string>& passedOver,
                                        dal::OutOfTurn offered);
    void onJobsAbandoned(const std::vector<std::string>& jobs);
    void onListenerError(const FmException& error);
    void applyConfiguration();
    void changeConfiguration(const platform::Task& change);

    // bill_worker.cpp
    void onBill(std::unique_ptr<dal::IBillLoader> loader);
    void startBill(Bill bill);
    void billTask(Bill& bill);
    void processBill(Bill& bill);
    void processDocument(Bill& bill);
    void concludeBill(Bill& bill);
    void publishResult(Bill& bill);
    void endBill();
    void tellOperator(const Bill& bill);

    // documents/receipts.cpp
    void processReceipt2100(Bill& bill);
    void processLocation2100(Bill& bill);
    void processDocument3100(Bill& bill);
    dal::PrinterInfo readPx3100Result(Bill& bill, const be::FullInfo& before);
    dal::Tenders prepareForRegistration(be::Receipt& receipt);
    void rememberDocument(const be::Receipt& document);
    void recordSale(const Bill& bill, const be::Receipt& receipt, const dal::TenderAmounts& payments);
    void deliver(const be::Receipt& receipt, const dal::Printout& printout);
    void putOnPaper(const be::Receipt& receipt, const dal::Printout& printout);

    /// A kept document's job, read again as at its first run.
    struct RebuiltSale {
        std::unique_ptr<be::Receipt> receipt;
        dal::Tenders tenders;
        dal::TenderAmounts payments;
    };

    // documents/interrupted.cpp
    struct Settlement {
        std::string notice;
        bool stands = false;
        std::optional<dal::PrinterInfo> record;  ///< The last document's record; nothing when it failed.
        short failure = errc::kInDoubt;          ///< What the POS reads when it did not stand.
        std::optional<KeptDocument> waiting;     ///< What of it still waits.
        std::optional<KeptDocument> stood;       ///< Of one settled from the message store: its messages, no job.

        /// What the POS reads of it, under which the log keeps it too.
        short posCode() const { return record ? record->record.errCode : failure; }
    };
    /// A document that the start settles from the message store or the CHDU, and what waits of its job.
    struct Claim {
        std::string number;
        StoredDocument* stored = nullptr;  ///< Of one in the store; else the CHDU holds it.
        std::optional<KeptDocument> held;  ///< What the CHDU holds of it.
        std::optional<WaitingJob> job;     ///< That registers just what eKasa holds of it.
        std::vector<WaitingJob> doubtful;  ///< That may be its own, and cannot be told for it.
    };
    StartPicture takeStartPicture();
    std::vector<WaitingJob> waitingJobs(const std::vector<InterruptedDocument>& interrupted) const;
    bool finishJobOfTheRecord(const WaitingJob& job);
    /// The number of the CHDU's last receipt, or of a PX3100's last document; nothing when it does not say.
    std::optional<std::string> printersLastDocument();
    /// Returns whether the job under way was that of a receipt that the CHDU holds and the record does not know of,
    /// which is then finished from it.
    bool settleJobOfUnknownReceipt(std::string_view job);
    /// Logs, publishes and tells the operator.
    void announce(const Settlement& settlement);
    void settleMarked(const InterruptedDocument& document);
    bool isVatPayer() const;
    /// What eKasa holds of the document, as its job must register it.
    KeptDocument registeredOf(const be::Receipt& document) const;
    std::optional<KeptDocument> heldDocument(const std::string& number);
    Claim claimStored(StartPicture& picture, StoredDocument& stored);
    Claim claimUnknownToTheRecord(StartPicture& picture, const std::string& number);
    bool settleWithJob(const WaitingJob& job, const KeptDocument& stood);
    void settleStored(StartPicture& picture, Claim& claim);
    void settleUnknownToTheRecord(const StartPicture& picture, Claim& claim);
    void settleInDoubt(Settlement settlement, const std::vector<WaitingJob>& jobs);
    Settlement settleHeldDocument(const KeptDocument& held);
    /// Returns whether a job was put aside in doubt.
    bool putAsideLostJobs(StartPicture& picture, Settlement& lost);
    void settleLostNumbers(const StartPicture& picture);
    bool putAsideAs(const WaitingJob& job, bool isDone) const;
    bool isJobOf(const std::string& job, const KeptDocument& stood);
    /// `job` is the fingerprint of the document's job file, when its outcome is the settlement's.
    void publishSettlement(const Settlement& settlement, std::string_view job = {});
    Settlement settle2100(const InterruptedDocument& document);
    dal::PrinterInfo recordOfWaiting(const KeptDocument& waiting, const be::Receipt& answered);
    Settlement settleRejected(const InterruptedDocument& document, const be::Receipt& rejected);
    void saveKeptResponse(const be::Receipt& answered) const;
    Settlement settleStanding(const InterruptedDocument& document, const IssuedDocument& issued, bool isCompletedNow);
    Settlement settle3100(const InterruptedDocument& document);
    void deliverNow(RebuiltSale& sale, StandingDocument& standing, bool mayMail);

    // documents/held_numbers.cpp
    /// Before a receipt takes a number, once in each run and while a set-aside marker holds the numbers: settles from
    /// the message store each receipt that the CHDU lacks. Returns whether `job`, the one under way, was that of one of
    /// them, which is then finished from it. Raises -1015 while nothing on the disk tells, and what the CHDU and its
    /// records raise.
    bool settleHeldNumbers(std::string_view job);
    /// As `settleHeldNumbers`, but what it settles is left to the caller to announce, also when it raises.
    bool settleFromStore(std::vector<Settlement>& settled, std::string_view job);
    /// Whether the store is still to be read before a receipt takes a number.
    bool isStoreToRead();
    /// What the store holds that the CHDU and the marker lack. Raises -1015 while nothing on the disk tells.
    std::vector<StoredDocument> storedDocuments();
    /// The store has been read and what it held settled: receipts take numbers again.
    void releaseStore();
    [[noreturn]] void holdForOperator(std::string_view cause);
    /// Each receipt in the message store whose number the CHDU and the marker lack, in their order.
    std::vector<StoredDocument> documentsTheChduLacks();
    /// With `holdsIdentifier`, a document that stands keeps its Id for good, as one whose sale the books never take.
    Settlement settleStoredDocument(be::Receipt& document, bool holdsIdentifier = true);
    void holdStoredIdentifier(const KeptDocument& stood);

    // documents/books_check.cpp
    /// For start-up, once every document has been settled: names each sale that stands in the CHDU and that the books
    /// lack, but for those that `toldOf` has named already, and takes back a closure that they lack. Raises nothing.
    void holdBooksAgainstTheChdu(const std::set<std::string>& toldOf);
    void noteDailyClosure();

    // documents/kept_documents.cpp
    RebuiltSale rebuildSale(const KeptDocument& kept);
    /// A sale that the books do not take now waits, and `whyWaiting`, unless it already holds a reason, gets why.
    StandingDocument::Sale bookSale(const KeptDocument& kept, const RebuiltSale& sale,
                                    dal::SummaryService::Patience patience,
                                    std::optional<FmException>* whyWaiting = nullptr);
    void keepForBooking(const Bill& bill, const be::Receipt& receipt);
    void keepUnrecorded(Bill& bill, const FmException& refusal, RecordShare share);
    void scheduleBookings();
    /// Returns why the first sale that still waits does: nothing once none waits.
    std::optional<FmException> bookKeptSales(dal::SummaryService::Patience patience);
    std::vector<std::string> keptNumbers(KeptDocument::Awaits awaits) const;
    /// Refuses with `refused` what would leave out a sale that stands, and names every such document: -1015 while a
    /// CHDU record waits, else -1019 while a sale waits for the books and still cannot be booked.
    void requireStandingSales(std::string_view refused, dal::SummaryService::Patience patience);
    void completeKeptRecords();
    /// Raises -1015 while a document waits for the CHDU record that the CHDU failed at its last try.
    void refuseWhileKeptRecordFails() const;

    // documents/kept_identifiers.cpp
    /// Gives the booked sale of an offline document its UID, or a location its row, or keeps the Id until the books
    /// take it.
    void bookIdentifier(const KeptIdentifier& identifier);
    void handOverIdentifier(const KeptIdentifier& identifier, const std::exception& refusal);
    /// Keeps for good the Id of a document that stands and that the books will never hold: a location's, or that of a
    /// sale handed to the operator. Nothing for an empty one, as an offline document has.
    void holdIdentifier(std::string_view number, std::string_view uid);
    /// Keeps for good that the sale of a document that stands is missing from the books: its Id as `holdIdentifier`
    /// does, and its number for the next daily closure to name.
    void holdMissingSale(std::string_view number, std::string_view uid);
    /// Returns whether an Id still waits.
    bool writeKeptIdentifiers(dal::SummaryService::Patience patience);
    /// Raises -1019 while the document's UID waits for the books.
    void requireWrittenIdentifier(std::string_view number) const;

    // reports.cpp
    /// Raises -1120 for a copy of a document that stands but waits for its CHDU record, which has nothing of it to
    /// copy yet, and would copy another.
    void requireRecordedCopy(const EKasa::ChduDocumentFilter::Bound& named) const;
    /// Raises -1015, with `refused` and the reason, for any other question about such a document.
    void requireRecordedDocument(const EKasa::ChduDocumentFilter::Bound& named, std::string_view refused) const;

    // pos/commands.cpp
    /// Refuses a question about the sale of a document that stands but that the books do not hold yet, with `refused`
    /// and the reason: -1015 while its CHDU record waits, -1019 while its sale waits for the books.
    void requireBookedDocument(std::string_view identifier, bool byTransaction, std::string_view refused);

    // documents/mailing.cpp
    struct MailOutcome {
        bool isMailed = false;  ///< False when the document still has to be printed.
        std::string failure;    ///< Why a receipt with an address and a UID was not mailed, as the log has it.
    };
    MailOutcome emailReceiptPdf(const be::Receipt& receipt, std::string_view printout);
    std::string writeReceiptPdf(const be::Receipt& receipt, std::string_view printout) const;
    /// Whether a mail of that receipt has been tried: its PDF is written first.
    static bool hasReceiptPdf(std::string_view number);

    // device_reports.cpp
    std::future<bool> sendDeviceReport(dal::ReportKind kind);
    void reportStatus();
    void reportCustomer();

    // documents/checks.cpp
    void checkDevice(be::Receipt& document);
    void checkServerClock();
    /// Returns, with `warn`, the warning that the operator is due of a certificate that expires soon, or else nothing.
    std::string checkCertificate(bool warn);
    void refreshIdentity();
    void takeOverFromErrorReceipt(be::Receipt& document);

    // documents/registration.cpp
    /// Returns false when the document stands but its CHDU record waits; it is then kept, and the rest of its road
    /// waits with it.
    bool registerNewDocument(Bill& bill);
    void exchangeAndRecord(be::Receipt& document);
    void registerDocument(be::Receipt& document);
    void handleEkasaResponse(be::Receipt& document, Sending sending);
    void sendAgain(be::Receipt& document, bool renewDates);
    void settleWithEkasa(be::Receipt& document);
    void opravaDokladu(const std::string& timestamp);
    void requireNewIdentifier(const be::Receipt& document);
    void recordIdentifier(const be::Receipt& document);
    const std::string& serverAddress() const;

    // documents/offline.cpp
    enum class Resent { Registered, Unreadable, StillOffline };
    void sendListedDocuments(int maxCount);
    Resent sendOffline(const std::string& identifier);
    Resent recordResending(const be::Receipt& document);
    void keepLatestOfflineSending(const be::Receipt& document);
    void onPrinterRequest(dal::PrinterRequest request);

    // pos/commands.cpp
    std::string processCommandBill(const be::Receipt& job);
    void refuseInTestMode(const be::Receipt& job) const;
    void sendCommandsInFront(const be::Receipt& job);
    void deliverAnswer(Bill& bill);
    std::string carryOutCommand(const be::Receipt& job);
    std::string forwardCommand(const be::Receipt& job);
    void carryOutSilentCommand(const be::Receipt& job);
    std::string handleJsonRequest(const be::Receipt& job);
    std::string changeSetting(const be::Receipt& job);
    void printTextDocument(std::string_view text);

    // pos/window_messages.cpp
    void onWindowMessage(platform::WindowHandle sender, platform::Message message);
    void answerInChannelMode(platform::WindowHandle target, std::uint32_t request);
    void takeBillOnRequest(platform::WindowHandle target);
    void replyPrinterInfo(platform::WindowHandle target);
    void replyPrinterStatus(platform::WindowHandle target);
    void replyIpcStatus(platform::WindowHandle target);
    void answerWhenIdle(void (NoltaModel::*replyTo)(platform::WindowHandle), platform::WindowHandle target);
    void answer(platform::WindowHandle target, platform::Message message);
    void logIpcMessage(platform::Message message) const;
    std::string ipcStatusString();

    // printer_connection.cpp. The accessors are for those who hold `deviceLock_`, and raise -1007 without a printer.
    void requirePrinter() const;
    dal::IPrinter& printer();
    CHDU::IHandler& chdu();
    dal::Fiscal2100& fiscal2100();
    dal::Fiscal3100& fiscal3100();
    be::PrinterStatus openPrinter();
    void dropPrinter();
    void releaseLink();
    void resumeLink();
    void reopenPrinterIfNeeded();

    // printer_state.cpp
    dal::PrinterInfo readPrinterInfo(bool force);
    void setLastDocument(const dal::PrinterInfo& info);
    void setLastDocumentFailed(short code);
    /// Also keeps the record for the next start.
    void writeInfoFiles() const;
    void keepLastDocument() const;
    void rememberTestMode(bool on);
    /// As the record keeps them, whatever the POS or the printer was given.
    static VatRates keptVatRates(VatRates rates);
    void setVatRates(VatRates rates);
    std::string chduInfoJson();

    // chdu_identity.cpp
    void configureEkasaClient(bool withIdentity);
    const std::string& chduIdentityRecord();
    const std::string& chduCertificateRecord();
    void resetChduIdentity();
    void loadChduCertificate();
    const std::string& cashRegisterCode() const;

    // reports.cpp
    dal::SummaryService& summaryService(dal::SummaryService::Patience opening = dal::SummaryService::Patience::Usual);
    void requestClosure(dal::ClosureKind kind, const be::Interval& interval);
    void printClosure(dal::ClosureKind kind, const be::Interval& interval);
    void printSummaryRequest(std::string_view text);
    void print(std::string_view bytes);

    Configuration& config_ = configurationLocator();
    const ModelCallbacks callbacks_;
    std::atomic<bool> closing_ = false;
    std::atomic<dal::PrinterModel> printerModel_ = dal::PrinterModel::Unknown;
    std::atomic<unsigned> windowMessageId_ = 0;

    /// Guards the members from here to the next blank line.
    DeviceLock deviceLock_;
    CHDU::SilenceWatch* silenceWatch_ = nullptr;  ///< Handed to every printer made while a `OneSilence` lives.
    std::optional<OneSilence> recordSilence_;     ///< From a document's record to the end of its bill.
    std::unique_ptr<dal::IPrinter> printer_;
    std::unique_ptr<EKasa::Client> client_;
    std::unique_ptr<OpenSSL::Pkcs12> keyStore_;
    std::unique_ptr<dal::SummaryService> sales_;
    std::unique_ptr<dal::IEmail> email_ = dal::createEmail(config_.email);
    dal::DeviceReporter reporter_;
    dal::Px2100ReceiptParser parser_;
    struct {
        std::string identity;
        std::string authentication;
        std::string certificate;
    } chduRecords_;  ///< Empty until read.
    be::FullInfo lastDocument_ = be::defaultFullInfo();
    std::string lastDocumentText_ = be::lastDocumentText(lastDocument_);  ///< Empty while the outcome is not known.
    bool lastDocumentFailed_ = false;
    /// The books' last receipt before the start booked anything, once noted; see `noteBooksAtTheStart`.
    std::optional<std::optional<std::string>> booksLastAtTheStart_;
    /// The fingerprint of the job file whose outcome the record is being written for; empty for any other write.
    std::string lastDocumentJob_;
    /// The fingerprint of the job file that the record found at the start told the outcome of, if any.
    std::string recordsJob_;
    bool recordsJobFailed_ = false;
    bool lastDocumentHeld_ = false;  ///< A start took the record up or settled it: the printer's is not the POS's.
    /// It stands, but the CHDU, which the printer's record comes from, lacks it.
    bool lastDocumentUnrecorded_ = false;
    /// The number of the last document that stood when the record was written, or empty; see `recordState_`.
    std::string recordsLast_;
    RecordState recordState_ = RecordState::Known;  ///< As the start found the record.
    /// The start could not hold the record against the printer's last document, which the next receipt does.
    std::atomic<bool> isRecordUnchecked_ = false;
    std::optional<be::FullInfo> px3100LastDocument_;  ///< What the printer said last; nothing when that may be stale.
    PendingDocuments pending_{pendingDocumentsPath()};
    /// The numbers that a set-aside marker holds wait for the operator, as nothing on the disk tells of them.
    std::atomic<bool> heldNumbersAwaitOperator_ = false;
    /// The CHDU did not take a kept record at its last try, which a start or the operator's reconnect repeats.
    std::atomic<bool> keptRecordFailed_ = false;
    /// Until the message store has been read for receipts that the CHDU lacks, none takes a number.
    std::atomic<bool> isStoreUnread_ = true;
    std::string lastBillText_;
    std::optional<int> daysLeftAtLastWarning_;
    /// The error receipt's SendingCount when it was last sent, which its CHDU record does not keep.
    struct {
        std::string identifier;
        int sendingCount = 0;
    } lastCorrection_;
    /// The offline document being sent again. Its record counts its sendings by the requests that it holds, so each one
    /// is added before the next leaves.
    struct OfflineSending {
        std::string identifier;
        bool isLatestKept = true;
    };
    std::optional<OfflineSending> offlineSending_;

    // These belong to the main thread; the worker has `bill_` while it runs.
    std::shared_ptr<void> lifetime_ = std::make_shared<char>();  ///< Tells posted tasks that the model still exists.
    BillIntake intake_;
    std::optional<BillIntake::Hold> lifecycleHold_;  ///< Until start-up has ended, and again from closing on.
    std::optional<BillIntake::Hold> billHold_;
    std::optional<Bill> bill_;
    std::thread worker_;
    std::atomic<bool> workerRunning_ = false;
    std::deque<platform::Task> idleTasks_;
    /// Whoever has the printer, the work of `answeringMeanwhile` or a start past its settling, leaves the record of the
    /// last document alone.
    bool isRecordLeftAlone_ = false;
    std::atomic<bool> bookingScheduled_ = false;
    platform::WindowHandle posWindow_ = platform::kNoWindow;
    std::string channelName_;
    std::unique_ptr<platform::MessageChannel> channel_;
};

}  // namespace nolta::qm3100::bll
