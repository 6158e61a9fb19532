/*
 * Stores eKasa requests, answers and log lines in a sandbox folder under a fake clock, then reads
 * the files back and compares them with exact text. A MessageFiles object is made for a receipt
 * number, or for none when the request is a location, and its saves land in the folder of the
 * month that the clock shows. Making the object prepares the folders and can throw; the saves and
 * the log line follow through the same object. Later tests put links, folders and size limits in
 * the way to tell failures that must stop a sending from those that are merely reported. The last
 * ones read stored files back: which sendings a span of months holds, and whether a stored answer
 * belongs to a given request.
 */
#include "ekasa/client/message_files.h"

#include <filesystem>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "ekasa/model/soap_fault.h"
#include "foundation/errors.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "support/fake_clock.h"
#include "support/file_size_limit.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::EKasa {
namespace {

// Goes from raw answer text through a parsed envelope to the result, so the log tests can state
// their input as the text a server would send.
RegistrationResult resultOf(const std::string& answer)
{
    Envelope response(MessageKind::ReceiptResponse);
    response.loadResponse(answer);
    return RegistrationResult(response);
}

// GoogleTest builds a new fixture for each test, so the folder and the clock start afresh and
// numbering from one test does not leak into the next.
class MessageStore : public testing::Test {
protected:
    test::Sandbox sandbox;
    // The last day of a year: one step of the clock to the next day changes the month's folder and
    // the year in the file names together.
    test::FakeClock clock{"2024-12-31T09:05:30"};
};

TEST_F(MessageStore, KeepsEachExchangeInItsMonthsFolder)
{
    const Envelope request(MessageKind::ReceiptRequest);
    Envelope response(MessageKind::ReceiptResponse);
    response.loadResponse("<Fault/>");
    const auto store = [&](const MessageFiles& files) {
        files.saveRequest(request);
        files.saveResponse(response);
    };
    // The number is padded to five digits, so 42 on this date gives REQ2024123100042, while 123456
    // below keeps its six digits. An object without a number names its files by date and time
    // instead: 20241231090530GPSREQ.
    store(MessageFiles(42));
    store(MessageFiles());
    // The month comes from the clock at the time of the store, so the object made after this line
    // writes to 202501 and no longer to 202412.
    clock.set("2025-01-01T00:00:00");
    store(MessageFiles(123456));

    for (const char* name : {"202412/REQ2024123100042", "202412/20241231090530GPSREQ", "202501/REQ20250101123456"})
        EXPECT_EQ(sandbox.read(std::string("XML/") + name + ".xml"), request.toString()) << name;
    // The fault was loaded without an XML declaration, and the stored file has one, so this answer
    // is written from its parsed form.
    for (const char* name : {"202412/RESP2024123100042", "202412/20241231090530GPSRESP"})
        EXPECT_EQ(sandbox.read(std::string("XML/") + name + ".xml"), R"(<?xml version="1.0"?><Fault/>)") << name;
}

TEST_F(MessageStore, LogsOneLineForEveryResultButSuccess)
{
    // Six results are logged through one object and five lines come out: the confirmation, second
    // in the sequence, leaves none. The lines keep the order of the calls.
    const MessageFiles files(42);
    files.logResult(resultOf(soapFaultText(200, "EKasa je offline")));
    files.logResult(
        resultOf("<Envelope><Body><ReceiptData Id='O-0123456789ABCDEF0123456789ABCDEF'/></Body></Envelope>"));
    // A line break inside a message would split the log line in two, so it is written as a space.
    files.logResult(resultOf(soapFaultText(502, "<h1>Bad\nGateway</h1>")));
    files.logResult(RegistrationResult());
    // The message is cut after 200 characters: 199 times x and the line break, which turns into a
    // space, fill them, and "..." stands for the two million that follow.
    files.logResult(resultOf(soapFaultText(500, std::string(199, 'x') + "\n" + std::string(2'000'000, 'y'))));
    // Semicolons end the fields, so those within the message become commas.
    files.logResult(resultOf(soapFaultText(503, "<p>Skúste;neskôr;</p>")));  // Its line keeps four fields.
    // The log is in code page 1250 with CRLF line ends. A suffix on the last of several adjacent
    // literals applies to the whole joined literal, so the first three lines are converted
    // together.
    EXPECT_EQ(sandbox.read("XML/202412/xmlLog.txt"),
              "REQ2024123100042.xml;OFFLINE;200;EKasa je offline;\r\n"
              "REQ2024123100042.xml;OFFLINE;502;<h1>Bad Gateway</h1>;\r\n"
              "REQ2024123100042.xml;ERROR;-10001;Odpoveď sa nepodarilo overiť;\r\n"_cp1250 +
                  "REQ2024123100042.xml;OFFLINE;500;" + std::string(199, 'x') + " ...;\r\n" +
                  "REQ2024123100042.xml;ERROR;503;<p>Skúste,neskôr,</p>;\r\n"_cp1250);
}

// A later object for the same number on the same day gets the next free pair of names: none, then
// _2, then _3. Without that, a repeated sending would overwrite the trace of the one before it.
TEST_F(MessageStore, GivesEachSendingItsOwnPairOfFiles)
{
    const Envelope request(MessageKind::ReceiptRequest);
    std::vector<std::string> logged;
    for (int sending = 1; sending <= 3; ++sending) {
        const MessageFiles files(42);
        files.saveRequest(request);
        // An answer that could not be read is kept as the exception's text. The same call also
        // writes the log line, since this test does not call logResult.
        files.saveUnknownResponse(UnknownResponseException("answer " + std::to_string(sending)));
    }
    // The clock stands still, so both location requests fall on the same second and would share a
    // name; the second one gets the suffix _2.
    const MessageFiles location;
    location.saveRequest(request);
    MessageFiles().saveRequest(request);

    EXPECT_EQ(sandbox.read("XML/202412/RESP2024123100042.xml"), "answer 1");
    EXPECT_EQ(sandbox.read("XML/202412/RESP2024123100042_2.xml"), "answer 2");
    EXPECT_EQ(sandbox.read("XML/202412/RESP2024123100042_3.xml"), "answer 3");
    for (const char* name : {"REQ2024123100042_3", "20241231090530GPSREQ", "20241231090530GPSREQ_2"})
        EXPECT_EQ(sandbox.read(std::string("XML/202412/") + name + ".xml"), request.toString()) << name;
    // The log names the request's file with its suffix, which ties each line to one sending rather
    // than just to the receipt number.
    const std::string line = ";ERROR;-1018;Odpoveď sa nedá prečítať;\r\n"_cp1250;
    EXPECT_EQ(sandbox.read("XML/202412/xmlLog.txt"),
              "REQ2024123100042.xml" + line + "REQ2024123100042_2.xml" + line + "REQ2024123100042_3.xml" + line);
}

TEST_F(MessageStore, KeepsAnAnswerThatConfirmsNothingAsItCame)
{
    // An HTML page with its own declaration, a line break and raw UTF-8 bytes. Any pass through a
    // parser and writer could change these, so the file must equal the text that came.
    const std::string page = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html><body>Odmietnut\xC3\xA9</body></html>";
    // Written with single quotes and a doubled space on purpose: the stored file has double
    // quotes, one space and a declaration, which shows that a confirmation is saved from its
    // parsed form.
    const std::string confirmation =
        "<Envelope><Body><Header RequestUuid='r'/>"
        "<ReceiptData  Id='O-0123456789ABCDEF0123456789ABCDEF'/></Body></Envelope>";
    for (const std::string& answer : {page, confirmation}) {
        Envelope response(MessageKind::ReceiptResponse);
        response.loadResponse(answer);
        // No request is saved here, yet the second answer goes to _2. An answer file by itself is
        // enough to make its name count as taken.
        const MessageFiles files(42);
        files.saveResponse(response);
    }
    EXPECT_EQ(sandbox.read("XML/202412/RESP2024123100042.xml"), page);
    EXPECT_EQ(sandbox.read("XML/202412/RESP2024123100042_2.xml"),
              "<?xml version=\"1.0\"?><Envelope><Body><Header RequestUuid=\"r\"/>"
              "<ReceiptData Id=\"O-0123456789ABCDEF0123456789ABCDEF\"/></Body></Envelope>");
}

TEST_F(MessageStore, AppendsToNoLogThroughALinkAndSaysSo)
{
    const test::RecordingLog log;
    sandbox.write("elsewhere", "kept");
    std::filesystem::create_directories(sandbox.folder() / "XML/202412");
    // The link stands where the log belongs before anything is logged. Following it would append
    // to "elsewhere", a file outside the store.
    std::filesystem::create_symlink(sandbox.folder() / "elsewhere", sandbox.folder() / "XML/202412/xmlLog.txt");
    MessageFiles(42).logResult(RegistrationResult());
    EXPECT_EQ(sandbox.read("elsewhere"), "kept");
    // The call above returns normally, and the failure reaches the program's log as this one
    // entry, with the log's path and the system's reason.
    const test::Coded refusal{-1104, "Do záznamu správ eKasa sa nedá zapísať: '"_cp1250 +
                                         sandbox.path("XML/202412/xmlLog.txt") +
                                         "': " + platform::notRegularFile().message()};
    EXPECT_EQ(log.entries.all(), std::vector{refusal});
}

TEST_F(MessageStore, WritesNothingThroughALinkInPlaceOfItsFolders)
{
    namespace fs = std::filesystem;
    const fs::path folder = sandbox.folder();
    fs::create_directories(folder / "other/202412");
    // Each level of the path is tried as a link: first the store's root, then the month's folder.
    // Both targets exist and lead to other/202412, so a followed link would work and leave its
    // traces there.
    const std::pair<const char*, const char*> links[] = {{"XML", "other"}, {"XML/202412", "other/202412"}};
    for (const auto& [link, target] : links) {
        SCOPED_TRACE(link);
        // Removes the link of the previous round but not what it points to, so other/202412 is
        // still there for the next case and for the check at the end.
        fs::remove_all(folder / "XML");
        fs::create_directories((folder / link).parent_path());
        fs::create_directory_symlink(folder / target, folder / link);
        // Making the object is enough to fail, before any request is saved. The message names the
        // very link that was found, because the user is told to remove that path.
        EXPECT_EQ(test::failureOf([] { MessageFiles(42); }),
                  (test::Coded{-1118, "Priečinok "_cp1250 + sandbox.path(link) +
                                          " je symbolický odkaz, a program pod svojím priečinkom žiadny nesleduje. "
                                          "Doklad sa preto neposlal. Odstráňte odkaz (rm "_cp1250 +
                                          sandbox.path(link) + "); program si priečinok vytvorí sám."_cp1250}));
        EXPECT_TRUE(fs::is_empty(folder / "other/202412"));
    }
}

TEST_F(MessageStore, NeedsItsFoldersButNotItsFiles)
{
    // Creates a folder that bears the request file's name, so no file can be opened under that
    // name. Saving must get by without an exception.
    sandbox.write("XML/202412/REQ2024123100042.xml/in the way", "");
    EXPECT_NO_THROW(MessageFiles(42).saveRequest(Envelope(MessageKind::ReceiptRequest)));

    clock.set("2025-01-01T00:00:00");
    // Here a plain file occupies the month folder's name. Without the folder nothing could be
    // stored, so making the object already fails.
    sandbox.write("XML/202501", "in the way");
    EXPECT_EQ(test::failureOf([] { MessageFiles(); }),
              (test::Coded{-1118, "Nemozno vytvorit '" + sandbox.path("XML/202501") + "' adresár"_cp1250}));
}

/// The store is what tells of a request that left when the crash marker cannot, so one that it cannot keep is not sent.
/// An answer that it cannot keep stops nothing: the CHDU keeps the copy that counts.
TEST_F(MessageStore, RefusesToHaveARequestSentThatItCannotKeep)
{
    const MessageFiles files(42);
    Envelope request(MessageKind::ReceiptRequest);
    Envelope response(MessageKind::ReceiptResponse);
    // Long enough to break the size limit as well, so the last check really meets an answer that
    // cannot be written.
    response.loadResponse("<Fault>" + std::string(4096, 'x') + "</Fault>");
    // Set after the object was made, so the folders exist and the failure comes from writing the
    // file. The limit lasts to the end of the scope and so covers the answer too.
    const test::FileSizeLimit fullDisk(16);
    try {
        files.saveRequest(request);
        ADD_FAILURE() << "The request was taken as kept";
    } catch (const XmlStorageException& refusal) {
        EXPECT_EQ(refusal.code(), -1118);
        EXPECT_THAT(std::string(refusal.what()), testing::HasSubstr("'" + sandbox.path("XML/202412") + "'"));
        EXPECT_THAT(std::string(refusal.what()), testing::HasSubstr("preto sa požiadavka dokladu neodoslala"_cp1250));
    }
    EXPECT_NO_THROW(files.saveResponse(response));
}

// std::tm counts months from 0 and years from 1900, so December 2024 becomes tm_mon 11 and tm_year
// 124. The fields not named are zero.
std::tm monthOf(int year, int month)
{
    return {.tm_mday = 1, .tm_mon = month - 1, .tm_year = year - 1900};
}

/// An answer whose request's file is gone still tells that a request of that number left. Only the months asked for are
/// read, whatever other months' folders stand beside them.
TEST_F(MessageStore, NamesEachSendingOfAWantedNumberInTheMonthsAskedForAlsoWhereOnlyItsAnswerIsLeft)
{
    // Number 41 would satisfy the condition below, so nothing but the month keeps this file out.
    sandbox.write("XML/202411/REQ2024113000041.xml", "<too early/>");
    sandbox.write("XML/202412/REQ2024123100041.xml", "<one/>");
    sandbox.write("XML/202412/RESP2024123100041.xml", "<answer/>");
    // Number 42 has two sendings, each with half of its pair: the first has just an answer, the
    // second just a request. They must come back as two entries and not be merged.
    sandbox.write("XML/202412/RESP2024123100042.xml", "<answer/>");
    sandbox.write("XML/202412/REQ2024123100042_2.xml", "<two/>");
    sandbox.write("XML/202412/REQ2024123100007.xml", "<unwanted/>");
    sandbox.write("XML/202501/REQ2025010100043.xml", "<three/>");
    // December and January again, but of later years, with numbers that the condition accepts.
    // Comparing months without their years would let them in.
    for (const char* ahead : {"XML/202612/REQ2026120100044.xml", "XML/202701/REQ2027010100045.xml"})
        sandbox.write(ahead, "<of a clock that ran ahead/>");
    const std::vector<StoredSending> sendings = storedReceiptSendings(
        monthOf(2024, 12), monthOf(2025, 1), [](const std::tm&, std::uint32_t number) { return number >= 41; });
    // The entries come by month, then number, then sending: 41, 42, 42 again with _2, and 43.
    ASSERT_EQ(sendings.size(), 4u);
    EXPECT_EQ(sendings[0].requestFile, sandbox.path("XML/202412/REQ2024123100041.xml"));
    EXPECT_EQ(sendings[0].request, "<one/>");
    EXPECT_EQ(sendings[0].response, "<answer/>");
    EXPECT_FALSE(sendings[0].isRequestMissing);
    // The path is still given when the file is gone, worked out from the name of the answer.
    EXPECT_EQ(sendings[1].requestFile, sandbox.path("XML/202412/REQ2024123100042.xml"));
    EXPECT_TRUE(sendings[1].isRequestMissing);
    EXPECT_EQ(sendings[1].response, "<answer/>");
    EXPECT_EQ(sendings[2].request, "<two/>");
    EXPECT_FALSE(sendings[2].isRequestMissing);
    EXPECT_EQ(sendings[3].request, "<three/>");
}

/// A stored answer is read as a live one is: only eKasa's headers, each naming this request, leave it this request's.
TEST(StoredAnswer, NamesOnlyItsRequestWhenEveryHeaderNamesIt)
{
    const std::string ekasa = "xmlns:ek='http://financnasprava.sk/ekasa/schema/v2'";
    // Wraps the two parts in a SOAP envelope that binds the prefix ek to eKasa's namespace, so a
    // case can put a header in the SOAP header, in the body or in both.
    const auto answer = [&](std::string_view soapHeader, std::string_view body) {
        return fmt::format(
            "<env:Envelope xmlns:env='http://www.w3.org/2003/05/soap-envelope' {}><env:Header>{}"
            "</env:Header><env:Body>{}</env:Body></env:Envelope>",
            ekasa, soapHeader, body);
    };
    const auto fault = [](std::string_view detail) {
        return fmt::format("<env:Fault ek:EkasaErrorCode='-10'><env:Detail>{}</env:Detail></env:Fault>", detail);
    };
    // No header at all leaves the answer to the request, and so does text that is not XML. Case
    // does not matter: ab-1 matches AB-1. One header that names another request, an empty one or
    // none outweighs a matching one elsewhere. A header without eKasa's namespace does not count
    // as a match even with the right value, and a foreign RequestUuid on another eKasa element
    // spoils the answer as well.
    const std::pair<std::string, bool> cases[] = {
        {answer("", fault("")), true},
        {answer("", fault("<ek:Header RequestUuid='AB-1'/>")), true},
        {answer("<ek:Header RequestUuid='ab-1'/>", fault("")), true},
        {answer("", fault("<ek:Header RequestUuid='other'/>")), false},
        {answer("<ek:Header RequestUuid='other'/>", fault("<ek:Header RequestUuid='AB-1'/>")), false},
        {answer("", fault("<ek:Header RequestUuid='AB-1'/><ek:Header RequestUuid='other'/>")), false},
        {answer("", fault("<ek:Header Uuid='u'/>")), false},
        {answer("<ek:Header RequestUuid=''/>", fault("<ek:Header RequestUuid='AB-1'/>")), false},
        {answer("", fault("<Header RequestUuid='AB-1'/>")), false},
        {answer("", fault("<x:Header xmlns:x='urn:other' RequestUuid='AB-1'/>")), false},
        {answer("", fault("<ek:Header RequestUuid='AB-1'/><ek:Detail ek:RequestUuid='other'/>")), false},
        {"not XML", true},
    };
    for (const auto& [stored, namesOnlyIt] : cases)
        EXPECT_EQ(namesOnlyRequest(stored, "AB-1"), namesOnlyIt) << stored;
}

}  // namespace
}  // namespace nolta::EKasa
