// The naming families of multi-camera dash cams, the pairing of their files
// into one row per capture, and a folder of the original camera's ASF files,
// which lists exactly as before.
#include "capturepairing.h"
#include "channelname.h"
#include "recordfolderscan.h"
#include "recordingfiles.h"
#include "recordlistmodel.h"
#include "recordrowstore.h"

#include "casename.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A camera's role in a case's printout, by its place in the list of roles.
inline void PrintTo(ChannelRole role, std::ostream* out)
{
    *out << "role " << static_cast<int>(role);
}

namespace {

// One row of the name table holds the expected parse of one file name. When channel is false, only
// the absence of a parse is checked.
struct NameCase {
    const char* family;
    const char* name;
    bool channel;  // the name is a camera's channel
    ChannelRole role;
    const char* key;  // the capture key, when a channel
    const char* start;  // the name's start (ISO, camera clock), or "" for none
};

// Gives gtest a readable description of a failing case instead of a byte dump of the struct.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << "family " << testing::PrintToString(c.family)
         << ", name " << testing::PrintToString(c.name)
         << ", channel " << testing::PrintToString(c.channel)
         << ", role " << testing::PrintToString(c.role)
         << ", key " << testing::PrintToString(c.key)
         << ", start " << testing::PrintToString(c.start);
}

// Expected keys join a family tag to what two files must share to be one capture: the mode letter
// after the clock (N, E, P), a leading prefix, a quality letter, or the lower-cased stem. Neither
// the role letter nor the running counter is part of any key here, so 0001F and 0001R, or 000001A
// and 000002B, share a key. Names with an impossible month or hour must not parse, and names with
// no clock give no start.
const NameCase kNames[] = {
    {"BlackVue front", "20261201_101500_NF.mp4", true, ChannelRole::Front, "typed|N", "2026-12-01T10:15:00"},
    {"BlackVue rear event", "20261201_101500_ER.mp4", true, ChannelRole::Rear, "typed|E", "2026-12-01T10:15:00"},
    {"BlackVue interior", "20261201_101500_NI.mp4", true, ChannelRole::Interior, "typed|N", "2026-12-01T10:15:00"},
    {"BlackVue optional", "20261201_101500_PO.mp4", true, ChannelRole::Other, "typed|P", "2026-12-01T10:15:00"},
    {"Viofo front", "2026_1201_101500_0001F.MP4", true, ChannelRole::Front, "counted|", "2026-12-01T10:15:00"},
    {"Viofo rear a second later", "2026_1201_101501_0001R.MP4", true, ChannelRole::Rear, "counted|",
     "2026-12-01T10:15:01"},
    {"Viofo event front", "2026_1201_101500_0002EF.MP4", true, ChannelRole::Front, "counted|E", "2026-12-01T10:15:00"},
    {"Viofo telephoto", "2026_1201_101500_0001T.MP4", true, ChannelRole::Telephoto, "counted|", "2026-12-01T10:15:00"},
    {"Viofo without a counter", "2023_0530_054704_R.MP4", true, ChannelRole::Rear, "counted|", "2023-05-30T05:47:04"},
    {"Vantrue front", "2017_0101_060101_001A.MP4", true, ChannelRole::Front, "counted|", "2017-01-01T06:01:01"},
    {"Vantrue rear", "2017_0101_060101_001B.MP4", true, ChannelRole::Rear, "counted|", "2017-01-01T06:01:01"},
    {"Viofo stamped front", "20240512164400_000001A.MP4", true, ChannelRole::Front, "stamped|", "2024-05-12T16:44:00"},
    {"Viofo stamped rear", "20240512164401_000002B.MP4", true, ChannelRole::Rear, "stamped|", "2024-05-12T16:44:01"},
    {"Viofo parking rear", "20240512164400_PR.MP4", true, ChannelRole::Rear, "stamped|P", "2024-05-12T16:44:00"},
    {"70mai front", "NO20261201-101500-000123F.mp4", true, ChannelRole::Front, "prefixed|NO", "2026-12-01T10:15:00"},
    {"70mai back", "NO20261201-101500-000123B.mp4", true, ChannelRole::Rear, "prefixed|NO", "2026-12-01T10:15:00"},
    {"70mai parking interior", "PA20261201-101500-000124I.mp4", true, ChannelRole::Interior, "prefixed|PA",
     "2026-12-01T10:15:00"},
    {"Tesla front", "2026-12-01_10-15-00-front.mp4", true, ChannelRole::Front, "dashed", "2026-12-01T10:15:00"},
    {"Tesla back", "2026-12-01_10-15-00-back.mp4", true, ChannelRole::Rear, "dashed", "2026-12-01T10:15:00"},
    {"Tesla left repeater", "2026-12-01_10-15-00-left_repeater.mp4", true, ChannelRole::LeftRepeater, "dashed",
     "2026-12-01T10:15:00"},
    {"Tesla right pillar", "2026-12-01_10-15-00-right_pillar.mp4", true, ChannelRole::RightPillar, "dashed",
     "2026-12-01T10:15:00"},
    {"Nextbase rear", "261201_101500_012_RH.MP4", true, ChannelRole::Rear, "quality|H", "2026-12-01T10:15:00"},
    {"Nextbase front", "261201_101500_012_FH.MP4", true, ChannelRole::Front, "quality|H", "2026-12-01T10:15:00"},
    {"Nextbase front's low copy", "261201_101500_012_FL.MP4", true, ChannelRole::Front, "quality|L", "2026-12-01T10:15:00"},
    {"70mai event front", "EV20261201-101500-000125F.mp4", true, ChannelRole::Front, "prefixed|EV", "2026-12-01T10:15:00"},
    {"Thinkware rear", "REC_2026_12_01_10_15_00_R.MP4", true, ChannelRole::Rear, "datetime|REC_", "2026-12-01T10:15:00"},
    {"Garmin", "GRMN0128.MP4", false, ChannelRole::Front, "", ""},
    {"Mio rear", "FILE261201-101500R.MP4", true, ChannelRole::Rear, "filed|FILE", "2026-12-01T10:15:00"},
    {"Miofive rear", "120126_101500_120126_181500_000123B.MP4", true, ChannelRole::Rear, "twostamp",
     "2026-12-01T10:15:00"},
    {"Thinkware front", "REC_2026_12_01_10_15_00_F.MP4", true, ChannelRole::Front, "datetime|REC_",
     "2026-12-01T10:15:00"},
    {"INNOVV rear", "FILE0001_R.TS", true, ChannelRole::Rear, "suffixed|file0001", ""},
    {"a front word", "drive-front.mkv", true, ChannelRole::Front, "suffixed|drive", ""},
    {"the camera's own recording", "REC0001.asf", false, ChannelRole::Front, "", ""},
    {"a plain clip", "holiday.mp4", false, ChannelRole::Front, "", ""},
    {"no date that exists", "20261341_101500_NF.mp4", false, ChannelRole::Front, "", ""},
    {"no hour that exists", "2026_1201_251500_0001F.MP4", false, ChannelRole::Front, "", ""},
};

class ChannelNames : public testing::TestWithParam<NameCase> {};

TEST_P(ChannelNames, SayTheCameraAndTheStart)
{
    const NameCase& c = GetParam();
    // ParseChannelName takes a bare file name and yields nullopt for a name it does not read as
    // one camera of a capture.
    const std::optional<ChannelName> name = ParseChannelName(QString::fromUtf8(c.name));
    // Asserting presence first ends the case on a mismatch, so the dereferences below run only on
    // a parse the table expects.
    ASSERT_EQ(name.has_value(), c.channel);
    if (!name)
        return;
    EXPECT_EQ(name->role, c.role);
    EXPECT_EQ(name->captureKey, QString::fromUtf8(c.key));
    const QString start = QString::fromUtf8(c.start);
    // An empty start in the table means the name carries no clock, so startSeconds must stay
    // unset.
    if (start.isEmpty()) {
        EXPECT_FALSE(name->startSeconds.has_value());
    } else {
        ASSERT_TRUE(name->startSeconds.has_value());
        // Appending Z reads the table's camera-clock time as UTC. The parser must therefore turn
        // the name's digits into epoch seconds without this computer's zone, and the case holds in
        // any zone the test runs in.
        EXPECT_EQ(*name->startSeconds, QDateTime::fromString(start + u'Z', Qt::ISODate).toSecsSinceEpoch());
    }
}

// Each case is named from its family text through CaseName, so gtest needs the family strings to
// stay distinct.
INSTANTIATE_TEST_SUITE_P(Families, ChannelNames, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return TestSupport::CaseName(info.param.family);
                         });

// A folder's names in list order, and the rows they give: each row its file
// and its type text.
struct PairingCase {
    // Describes the folder and also names the test case.
    const char* what;
    // The names in the order the folder lists them, which is the order PairChannels receives.
    std::vector<const char*> names;
    // These are paths relative to the listed folder, reaching into sibling folders, whose files
    // PairChannels may attach to the listed names' captures.
    std::vector<const char*> partners;
    std::vector<std::pair<const char*, const char*>> rows;  // row file, type
};

// Prints a failing pairing case as text, as the name table's printer does.
void PrintTo(const PairingCase& c, std::ostream* out)
{
    *out << "what " << testing::PrintToString(c.what)
         << ", names " << testing::PrintToString(c.names)
         << ", partners " << testing::PrintToString(c.partners)
         << ", rows " << testing::PrintToString(c.rows);
}

// Type text lists a row's roles as letters, such as F R I, with LR for a left repeater. With four
// channels or more it gives the front's letter and a count of the rest (four give F+3, six F+5). A
// single-channel row has empty type text. The cases fix the rules: names one or two seconds apart
// pair and three do not, mode letters must match, and each front here ends with one rear. A rear
// with no front leads its own row, a plain name fronts its _R sibling, and ASF files never pair.
const PairingCase kPairings[] = {
    {"BlackVue front, rear and interior are one row",
     {"20261201_101500_NF.mp4", "20261201_101500_NI.mp4", "20261201_101500_NR.mp4", "20261201_101600_NF.mp4"},
     {},
     {{"20261201_101500_NF.mp4", "F R I"}, {"20261201_101600_NF.mp4", ""}}},
    {"a rear named a second later pairs, one three seconds later does not",
     {"2026_1201_101500_0001F.MP4", "2026_1201_101501_0001R.MP4", "2026_1201_102000_0002F.MP4",
      "2026_1201_102003_0002R.MP4"},
     {},
     {{"2026_1201_101500_0001F.MP4", "F R"}, {"2026_1201_102000_0002F.MP4", ""}, {"2026_1201_102003_0002R.MP4", ""}}},
    {"two seconds apart still pair",
     {"20240512164400_000001A.MP4", "20240512164402_000002B.MP4"},
     {},
     {{"20240512164400_000001A.MP4", "F R"}}},
    {"an event front does not take a normal rear",
     {"20261201_101500_EF.mp4", "20261201_101500_NR.mp4"},
     {},
     {{"20261201_101500_EF.mp4", ""}, {"20261201_101500_NR.mp4", ""}}},
    {"each rear goes to the nearest front",
     {"2026_1201_101500_0001F.MP4", "2026_1201_101501_0001R.MP4", "2026_1201_101502_0002F.MP4",
      "2026_1201_101503_0002R.MP4"},
     {},
     {{"2026_1201_101500_0001F.MP4", "F R"}, {"2026_1201_101502_0002F.MP4", "F R"}}},
    {"a rear without its front is a row of its own",
     {"2026-12-01_10-15-00-back.mp4", "2026-12-01_10-15-00-left_repeater.mp4"},
     {},
     {{"2026-12-01_10-15-00-back.mp4", "R LR"}}},
    {"six cameras show the front and a count",
     {"2026-12-01_10-15-00-back.mp4", "2026-12-01_10-15-00-front.mp4", "2026-12-01_10-15-00-left_pillar.mp4",
      "2026-12-01_10-15-00-left_repeater.mp4", "2026-12-01_10-15-00-right_pillar.mp4",
      "2026-12-01_10-15-00-right_repeater.mp4"},
     {},
     {{"2026-12-01_10-15-00-front.mp4", "F+5"}}},
    {"four cameras too",
     {"2026-12-01_10-15-00-back.mp4", "2026-12-01_10-15-00-front.mp4", "2026-12-01_10-15-00-left_repeater.mp4",
      "2026-12-01_10-15-00-right_repeater.mp4"},
     {},
     {{"2026-12-01_10-15-00-front.mp4", "F+3"}}},
    {"a plain name is the front of its suffixed rear",
     {"FILE0001.TS", "FILE0001_R.TS", "FILE0002.TS"},
     {},
     {{"FILE0001.TS", "F R"}, {"FILE0002.TS", ""}}},
    {"the rear and interior from the folders beside the front folder",
     {"NO20261201-101500-000123F.mp4", "NO20261201-101600-000124F.mp4"},
     {"../Back/NO20261201-101500-000123B.mp4", "../Interior/NO20261201-101500-000123I.mp4",
      "../Back/NO20261201-110000-000130B.mp4"},
     {{"NO20261201-101500-000123F.mp4", "F R I"}, {"NO20261201-101600-000124F.mp4", ""}}},
    {"the camera's own recordings never pair",
     {"REC0001.asf", "REC0001_R.asf", "20261201_101500_NF.asf", "20261201_101500_NR.asf"},
     {},
     {{"REC0001.asf", ""}, {"REC0001_R.asf", ""}, {"20261201_101500_NF.asf", ""}, {"20261201_101500_NR.asf", ""}}},
};

class Pairing : public testing::TestWithParam<PairingCase> {};

TEST_P(Pairing, GivesOneRowPerCapture)
{
    const PairingCase& c = GetParam();
    QStringList names;
    for (const char* name : c.names)
        names << QString::fromUtf8(name);
    QStringList partners;
    for (const char* partner : c.partners)
        partners << QString::fromUtf8(partner);
    // The row's first channel is the file the row shows, which is what each expected row names.
    const std::vector<RecordCapture> rows = PairChannels(names, partners);
    // Sizes are asserted first so the indexed loop never reads past either vector.
    ASSERT_EQ(rows.size(), c.rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].channels.front().file, QString::fromUtf8(c.rows[i].first)) << i;
        // The index is streamed so a failure names the row.
        EXPECT_EQ(rows[i].TypeText(), QString::fromUtf8(c.rows[i].second)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, Pairing, testing::ValuesIn(kPairings),
                         [](const testing::TestParamInfo<PairingCase>& info) {
                             return TestSupport::CaseName(info.param.what);
                         });

// Creates an empty file; only its name and place matter to the listing. An ASSERT in this void
// helper returns from the helper only, not from the calling test.
void touch(const QString& path)
{
    // Parent folders are made first because the card layouts below nest files several folders
    // deep.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Reads one column of every row from the active row store, RecordCount rows deep, so it reflects
// whichever load or fill ran last.
QStringList rowCells(int column)
{
    QStringList cells;
    for (int row = 0; row < RecordCount; ++row)
        cells << ActiveRecordRowStore().cell(row, column);
    return cells;
}

// A folder holding only the camera's ASF recordings must list as plain files. They keep the plain
// scan's order, carry no type text and are numbered 1 to 4.
TEST(CaptureRows, AFolderOfTheCamerasAsfListsExactlyAsBefore)
{
    QTemporaryDir dir;
    // rec0003.ASF differs in case, and the load must still count it for the total to be 4.
    const QStringList names{"REC0001.asf", "REC0002.asf", "REC0010.asf", "rec0003.ASF"};
    for (const QString& name : names)
        touch(dir.filePath(name));
    SetRecordRowStore(nullptr);
    ASSERT_EQ(LoadRecordFolderModel(dir.path(), RecordingExtensions()), 4);
    // The listing must equal the plain folder scan, so pairing has neither reordered nor merged
    // any ASF file.
    EXPECT_EQ(rowCells(RecordRowStore::kFileNameColumn), ScanRecordFolder(dir.path(), QStringLiteral(".asf")));
    EXPECT_EQ(rowCells(RecordRowStore::kTypeColumn), QStringList(4, QString()));
    EXPECT_EQ(rowCells(RecordRowStore::kNumberColumn),
              (QStringList{RecordNumberText(1), RecordNumberText(2), RecordNumberText(3), RecordNumberText(4)}));
    // The test appends the file name straight to RecordFolder, relying on that folder path ending
    // in a separator.
    const QString second = RecordFolder + QStringLiteral("REC0002.asf");
    // An unpaired recording has exactly one channel, itself.
    const std::vector<CaptureChannel> channels = ChannelsOfRecording(second);
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels.front().file, second);
}

// Listing the front folder of a layout with sibling Back and Interior folders gives one row that
// carries all three cameras.
TEST(CaptureRows, AFolderOfOneCaptureListsItsFrontWithItsChannels)
{
    QTemporaryDir dir;
    const QString front = dir.filePath(QStringLiteral("Normal/Front/NO20261201-101500-000123F.mp4"));
    const QString rear = dir.filePath(QStringLiteral("Normal/Back/NO20261201-101500-000123B.mp4"));
    const QString interior = dir.filePath(QStringLiteral("Normal/Interior/NO20261201-101500-000123I.mp4"));
    for (const QString& path : {front, rear, interior})
        touch(path);
    // The LOG beside the front is not a recording extension, so the count below stays at 1.
    touch(dir.filePath(QStringLiteral("Normal/Front/NO20261201-101500-000123F.LOG")));
    SetRecordRowStore(nullptr);
    ASSERT_EQ(LoadRecordFolderModel(dir.filePath(QStringLiteral("Normal/Front")), RecordingExtensions()), 1);
    EXPECT_EQ(rowCells(RecordRowStore::kTypeColumn), QStringList{"F R I"});
    // ChannelsOfRecording takes the row's full path and returns the front first, then rear, then
    // interior.
    const std::vector<CaptureChannel> channels = ChannelsOfRecording(RecordFolder + QFileInfo(front).fileName());
    ASSERT_EQ(channels.size(), 3u);
    // Paths are compared canonically, since channels found in sibling folders may come back
    // spelled through the front folder, as with ../Back.
    EXPECT_EQ(QFileInfo(channels[0].file).canonicalFilePath(), QFileInfo(front).canonicalFilePath());
    EXPECT_EQ(QFileInfo(channels[1].file).canonicalFilePath(), QFileInfo(rear).canonicalFilePath());
    EXPECT_EQ(channels[1].role, ChannelRole::Rear);
    EXPECT_EQ(QFileInfo(channels[2].file).canonicalFilePath(), QFileInfo(interior).canonicalFilePath());

}

TEST(CaptureRows, ChosenFilesOfOneCaptureAreOneRow)
{
    // These chosen paths never exist on disk, so pairing here works from the names alone.
    FillRecordListFromFiles({"/card/DCIM/Movie/2026_1201_101501_0001R.MP4", "/card/DCIM/Movie/clip.mp4",
                             "/card/DCIM/Movie/2026_1201_101500_0001F.MP4"});
    // The rear is given first, yet it leaves no row of its own: the capture's row sits where its
    // front was given, after clip.mp4.
    EXPECT_EQ(rowCells(RecordRowStore::kFileNameColumn),
              (QStringList{"clip.mp4", "2026_1201_101500_0001F.MP4"}));
    EXPECT_EQ(rowCells(RecordRowStore::kTypeColumn), (QStringList{"", "F R"}));
    const std::vector<CaptureChannel> channels =
        ChannelsOfRecording(QStringLiteral("/card/DCIM/Movie/2026_1201_101500_0001F.MP4"));
    ASSERT_EQ(channels.size(), 2u);
    // Channel 0 is the front and channel 1 the rear that was absorbed into its row.
    EXPECT_EQ(channels[1].file, QStringLiteral("/card/DCIM/Movie/2026_1201_101501_0001R.MP4"));
}

// Where a file of any camera leads: the folder that lists its capture, and
// the row that plays it (its front's).
TEST(CaptureRows, EveryCamerasFileFindsTheRowOfItsCapture)
{
    QTemporaryDir dir;
    // card ends in a separator so the relative paths below join directly.
    const QString card = dir.path() + u'/';
    // A rear one second behind its front still leads to row 0. The 10:16 rear has no front and
    // becomes row 1. A rear under DCIM/R leads to DCIM/F, where its front lies.
    const struct {
        const char* file;
        const char* folder;  // the folder listed for it, relative to the card
        int row;             // its row there, -1: none holds it
    } cases[] = {
        {"Record/20261201_101500_NF.mp4", "Record/", 0},
        {"Record/20261201_101501_NR.mp4", "Record/", 0},
        {"Record/20261201_101500_NI.mp4", "Record/", 0},
        {"Record/20261201_101600_NR.mp4", "Record/", 1},
        {"Normal/Back/NO20261201-101500-000123B.mp4", "Normal/Front/", 0},
        {"Normal/Interior/NO20261201-101500-000123I.mp4", "Normal/Front/", 0},
        {"Normal/Front/NO20261201-101500-000123F.mp4", "Normal/Front/", 0},
        // A rear folder with no front folder beside it lists itself.
        {"Parking/Back/PA20261201-101500-000200B.mp4", "Parking/Back/", 0},
        {"DCIM/R/2026_1201_101501_0001R.MP4", "DCIM/F/", 0},
    };
    // All files are made before any lookup, since a file's capture folder depends on what lies in
    // the folders beside it.
    for (const auto& c : cases)
        touch(card + QString::fromUtf8(c.file));
    // This is the front that the DCIM/R rear pairs with; it is not itself a case.
    touch(card + QStringLiteral("DCIM/F/2026_1201_101500_0001F.MP4"));
    for (const auto& c : cases) {
        const QString path = card + QString::fromUtf8(c.file);
        // Tags every failure in this pass with the case's file.
        SCOPED_TRACE(c.file);
        const QString folder = CaptureFolderOf(path);
        EXPECT_EQ(folder, card + QString::fromUtf8(c.folder));
        SetRecordRowStore(nullptr);
        // Each case loads its own folder afresh, so RowOfRecording searches only the rows of that
        // folder.
        ASSERT_GT(LoadRecordFolderModel(folder, RecordingExtensions()), 0);
        EXPECT_EQ(RowOfRecording(path), c.row);
        // A file of the same name in another folder must not match, so RowOfRecording must go by
        // the full path and not the name.
        EXPECT_EQ(RowOfRecording(card + QStringLiteral("elsewhere/") + QFileInfo(path).fileName()), -1);
    }
}

}  // namespace
