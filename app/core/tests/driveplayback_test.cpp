#include "driveplayback.h"

#include "memoryrecordrowstore.h"
#include "qstringprinter.h"
#include "recordlistmodel.h"

#include <gtest/gtest.h>

namespace {

// A card of five rows: A B C one drive of 60 s recordings (B with a rear),
// D E another of 30 s ones, as the list's grouping would give them.
class DrivePlaybackTest : public testing::Test {
protected:
    void SetUp() override
    {
        RecordFolder = QStringLiteral("/card/");
        CurrentRecordIndex = -1;
        CurrentRecordName.clear();
        CurrentRecordNumber.clear();
        SetRecordRowStore(&m_rows);
        for (const char* name : {"A.mp4", "B.mp4", "C.mp4", "D.mp4", "E.mp4"})
            m_rows.appendRow(RecordNumberText(m_rows.rowCount() + 1), QString::fromLatin1(name), {}, {});
        m_first = makeDrive({"A", "B", "C"}, 60.0, 0);
        m_second = makeDrive({"D", "E"}, 30.0, 3);
        m_playback.SetGroupingSource([this](const QString& path) -> std::optional<Drive> {
            ++m_groupings;
            for (const Drive* drive : {&m_first, &m_second}) {
                if (drive->indexOf(path) >= 0)
                    return *drive;
            }
            return std::nullopt;
        });
        m_playback.SetChangedCallback([this](bool driveChanged) { m_changes.push_back(driveChanged); });
    }
    void TearDown() override { SetRecordRowStore(nullptr); }

    static Drive makeDrive(std::initializer_list<const char*> names, double seconds, int firstRow)
    {
        std::vector<DriveRecording> recordings;
        for (const char* name : names) {
            DriveRecording r;
            r.capture.channels.push_back({path(name), ChannelRole::Front});
            if (QLatin1String(name) == QLatin1String("B"))
                r.capture.channels.push_back({QStringLiteral("/card/Back/B.mp4"), ChannelRole::Rear});
            r.timing.durationSeconds = seconds;
            r.row = firstRow++;
            recordings.push_back(r);
        }
        return Drive(std::move(recordings));
    }
    static QString path(const char* name) { return QStringLiteral("/card/%1.mp4").arg(QLatin1String(name)); }

    MemoryRecordRowStore m_rows;
    Drive m_first;
    Drive m_second;
    DrivePlayback m_playback;
    int m_groupings = 0;
    std::vector<bool> m_changes;
};

}  // namespace

TEST_F(DrivePlaybackTest, TakesTheListsGroupingOncePerDriveAndKnowsThePlayingPlace)
{
    CurrentRecordIndex = 1;
    m_playback.Begin(path("B"));
    EXPECT_EQ(m_playback.Index(), 1);
    EXPECT_EQ(m_playback.Row(), 1);
    EXPECT_EQ(m_playback.Current().count(), 3);
    EXPECT_DOUBLE_EQ(m_playback.DriveSeconds(12.5), 72.5);
    EXPECT_EQ(CurrentRecordName, path("B"));

    // Another recording of the same drive: the drive is kept, not grouped again.
    CurrentRecordIndex = 2;
    m_playback.Begin(path("C"));
    EXPECT_EQ(m_playback.Index(), 2);
    EXPECT_EQ(m_groupings, 1);
    EXPECT_EQ(m_changes, (std::vector<bool>{true, false}));
}

TEST_F(DrivePlaybackTest, FollowsTheRecordingOnScreenNotTheRowPreviewed)
{
    CurrentRecordIndex = 0;
    m_playback.Begin(path("A"));
    // The user previews another row: the drive still plays A.
    CurrentRecordIndex = 3;
    EXPECT_EQ(m_playback.Row(), 0);
    // A list loaded anew no longer holds it.
    m_rows.clearRows();
    EXPECT_EQ(m_playback.Row(), -1);
    EXPECT_EQ(m_playback.Index(), 0);
}

TEST_F(DrivePlaybackTest, LandsAnywhereInTheDrive)
{
    struct Case {
        double driveSeconds;
        int index;
        double seconds;
        int row;
        bool playing;
    };
    const Case cases[] = {
        {-5.0, 0, 0.0, 0, false},    // before the start: the first frame
        {30.0, 0, 30.0, 0, false},
        {60.0, 1, 0.0, 1, true},     // a boundary belongs to the recording that begins there
        {119.9, 1, 59.9, 1, true},
        {150.0, 2, 30.0, 2, false},
        {999.0, 2, 60.0, 2, false},  // past the end: the end of the last
    };
    CurrentRecordIndex = 1;
    m_playback.Begin(path("B"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driveSeconds);
        const DrivePlayback::Landing at = m_playback.LandAt(c.driveSeconds);
        EXPECT_EQ(at.index, c.index);
        EXPECT_NEAR(at.seconds, c.seconds, 1e-9);
        EXPECT_EQ(at.row, c.row);
        EXPECT_EQ(at.playing, c.playing);
        EXPECT_EQ(at.path, m_first.recording(c.index).file());
    }
    const DrivePlayback::Landing before = m_playback.Previous();
    EXPECT_EQ(before.index, 0);
    EXPECT_EQ(before.row, 0);
}

TEST_F(DrivePlaybackTest, SaysWhatComesNextWithItsCamerasAndOnlyWhenTheDriveGoesOn)
{
    ContinuousPlay continuous(false);
    CurrentRecordIndex = 0;
    m_playback.Begin(path("A"));
    EXPECT_FALSE(m_playback.UpNext(continuous));

    continuous.SetOn(true);
    const auto next = m_playback.UpNext(continuous);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->path, path("B"));
    EXPECT_EQ(next->row, 1);
    ASSERT_EQ(next->capture.channels.size(), 2u);
    EXPECT_EQ(next->capture.channels[1].role, ChannelRole::Rear);
    EXPECT_EQ(next->offsets.size(), 2u);
    EXPECT_TRUE(m_playback.IsUpNext(continuous, path("B")));
    EXPECT_FALSE(m_playback.IsUpNext(continuous, path("C")));
    // A list loaded anew under the playing recording: nothing is next.
    m_rows.clearRows();
    EXPECT_FALSE(m_playback.IsUpNext(continuous, path("B")));
    EXPECT_FALSE(m_playback.UpNext(continuous));
}

TEST_F(DrivePlaybackTest, HandsOverIntoTheNextDriveFoundAheadAndWritesTheCurrentRecord)
{
    ContinuousPlay continuous(true);
    CurrentRecordIndex = 2;
    m_playback.Begin(path("C"));
    const auto next = m_playback.UpNext(continuous);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->path, path("D"));
    // The next drive is found when what comes next is known, not at the boundary.
    EXPECT_EQ(m_playback.Next().count(), 2);
    EXPECT_EQ(m_groupings, 2);

    m_playback.HandOver(*next);
    EXPECT_EQ(m_groupings, 2);
    EXPECT_EQ(m_playback.Current().count(), 2);
    EXPECT_TRUE(m_playback.Next().empty());
    EXPECT_EQ(m_playback.Index(), 0);
    EXPECT_EQ(CurrentRecordIndex, 3);
    EXPECT_EQ(CurrentRecordName, path("D"));
    EXPECT_EQ(CurrentRecordNumber, RecordNumberText(4));
    EXPECT_EQ(m_changes.back(), true);
    EXPECT_EQ(m_playback.Previous().index, -1);
}

TEST_F(DrivePlaybackTest, AJumpFromTheDriveMakesItsRowTheCurrentRecord)
{
    CurrentRecordIndex = 0;
    m_playback.Begin(path("A"));
    // The drive bar opens C: the list did not ask for it.
    m_playback.Begin(path("C"), true);
    EXPECT_EQ(CurrentRecordIndex, 2);
    EXPECT_EQ(CurrentRecordNumber, RecordNumberText(3));
    EXPECT_EQ(CurrentRecordName, path("C"));
    EXPECT_EQ(m_playback.Row(), 2);
}

TEST_F(DrivePlaybackTest, MakesThePlayingRowCurrentForTheListsNext)
{
    CurrentRecordIndex = 1;
    m_playback.Begin(path("B"));
    CurrentRecordIndex = 4;  // previewed meanwhile
    m_playback.MakePlayingRowCurrent();
    EXPECT_EQ(CurrentRecordIndex, 1);
}

TEST_F(DrivePlaybackTest, ARecordingNoDriveHoldsPlaysOnItsOwnWithoutLanding)
{
    // Neither the list's grouping nor the folder knows it (no such file).
    m_playback.Begin(QStringLiteral("/nowhere/X.mp4"));
    EXPECT_EQ(m_playback.Index(), -1);
    EXPECT_EQ(m_playback.Row(), -1);
    EXPECT_DOUBLE_EQ(m_playback.DriveSeconds(10.0), 0.0);
    EXPECT_EQ(m_playback.LandAt(10.0).index, -1);
    EXPECT_EQ(m_playback.Previous().index, -1);
    EXPECT_EQ(m_playback.CaptureOf(QStringLiteral("/nowhere/X.mp4")).channels.size(), 1u);
}
