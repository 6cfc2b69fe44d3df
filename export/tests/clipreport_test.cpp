// The report's tables name each file by what it is; a camera's name is what tells the
// sources of a capture apart, so it must reach the page whole.
#include "clipreport.h"

#include "skiporfail.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

// The page's words in reading order, each run of white space one space: a role set on
// two lines reads as one.
std::string wordsOf(const std::string& text)
{
    // Builds the result one character at a time; only space, newline, form feed and tab count as
    // white space.
    std::string words;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\f' || c == '\t';
        // Drops white space at the start and right after a space, so runs collapse to one; a
        // trailing space can still remain.
        if (space && (words.empty() || words.back() == ' '))
            continue;
        words += space ? ' ' : c;
    }
    return words;
}

}  // namespace

TEST(ClipReport, ACamerasLongNameIsNeverCutShort)
{
    // The report is checked through pdftotext's text, so the test cannot run without it.
    if (!TestSupport::OnPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext (Debian package poppler-utils) is needed.");
    ClipReportData data;
    data.clipName = "2026_1201_101500_0001F_1.0-3.0";
    data.recordingName = "2026_1201_101500_0001F.MP4";
    data.cardFolder = "/card/DCIM";
    data.to = 3;
    data.hasTelemetry = false;
    // A fixed export time keeps the page from depending on when the test runs.
    data.exportTime = QDateTime::fromSecsSinceEpoch(1796000000);
    const QString hash(64, u'a');
    // The first camera's name is short; the other three are long enough to test whether the table
    // cuts a name.
    for (const char* camera : {"front", "right repeater", "left repeater", "right pillar"}) {
        const QString word = QString::fromLatin1(camera);
        // Each source's file name ends in the camera's first letter in upper case, so right
        // repeater and right pillar both end in R; only the role text keeps them apart.
        data.sources.push_back({"Video (" + word + ")", "2026_1201_101500_0001" + word.left(1).toUpper() + ".MP4", 1000, hash});
        data.exported.push_back({"Clip (" + word + ")", data.clipName + "-" + word + ".MP4", 500, hash});
    }
    QByteArray pdf;
    std::string error;
    ASSERT_TRUE(WriteClipReport(data, &pdf, &error)) << error;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("report.pdf").toStdString();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before pdftotext reads it.
    std::ofstream(path, std::ios::binary).write(pdf.constData(), pdf.size());
    // Without -layout the text runs in reading order and a long role may break over lines; wordsOf
    // joins it back into one run.
    const TestSupport::ToolRun run = TestSupport::RunTool({"pdftotext", path, "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string words = wordsOf(run.out);
    // Only the long names are looked for, since front would fit any column.
    for (const char* role : {"Video (right repeater)", "Video (left repeater)", "Video (right pillar)",
                             "Clip (right repeater)", "Clip (left repeater)", "Clip (right pillar)"})
        EXPECT_NE(words.find(role), std::string::npos) << role << " in: " << words;
    // A name cut short would show an ellipsis (U+2026), so none may appear on the page.
    EXPECT_EQ(words.find("\u2026"), std::string::npos) << words;
}

TEST(ClipReport, ListsEachMarkWithItsTimesPlaceAndNote)
{
    if (!TestSupport::OnPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext (Debian package poppler-utils) is needed.");
    ClipReportData data;
    data.clipName = "REC0002_4.0-20.0";
    data.recordingName = "REC0002.asf";
    data.cardFolder = "/card";
    data.from = 4;
    data.to = 20;
    data.hasTelemetry = false;
    data.exportTime = QDateTime::fromSecsSinceEpoch(1796000000);
    // The first mark has a clock and a place, the second neither, so the table must print both a
    // full row and one with empty cells.
    data.marks.push_back({2.5, "2024-05-01T12:00:07", false, true, 48.8698, 2.3075, "Truck cuts in"});
    data.marks.push_back({11.0, "", false, false, 0, 0, "Brake lights ahead"});
    // Enough marks to run onto a second page, none lost there.
    for (int i = 0; i < 60; ++i)
        data.marks.push_back({12.0 + i * 0.1, "2024-05-01T12:00:17", false, false, 0, 0, QString("Mark %1").arg(i)});
    QByteArray pdf;
    std::string error;
    ASSERT_TRUE(WriteClipReport(data, &pdf, &error)) << error;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("report.pdf").toStdString();
    std::ofstream(path, std::ios::binary).write(pdf.constData(), pdf.size());
    // -layout keeps each table row on one line, so a row's cells read in column order, as the
    // expected strings need.
    const TestSupport::ToolRun run = TestSupport::RunTool({"pdftotext", "-layout", path, "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string words = wordsOf(run.out);
    // The place prints with six decimals and a hemisphere letter, and the clock's T becomes a
    // space. The second mark's time and note are looked for apart, so whatever fills its empty
    // cells does not matter. Mark 0 and Mark 59 are the first and last of the run that spills onto
    // the second page.
    for (const char* expected : {"MARKS Clip Camera clock Place Note", "2.5 s 2024-05-01 12:00:07 48.869800° N 2.307500° E Truck cuts in",
                                 "11.0 s", "Brake lights ahead", "Mark 0", "Mark 59"})
        EXPECT_NE(words.find(expected), std::string::npos) << expected << " in: " << words;
}
