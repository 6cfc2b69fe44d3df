/*
 * Checks that ReadManualFix turns a small text file into latitude and longitude offsets, and that
 * SetLocationScript writes a position as a SetLocation call. Each parameterized case writes its
 * file text into a fresh temporary folder, or writes nothing. It then reads the offsets back and
 * checks both. Finally it adds them to the fixed position 22.5, 113.25 and compares the script.
 * Separate tests cover a folder or an empty path in place of the file, and the formatter's
 * rounding and sign.
 */
#include "mapoffsets.h"
#include "mapscript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One case: the bytes to write, the offsets expected back, and the script expected once those
// offsets are added.
struct FixCase {
    const char* name;
    std::optional<std::string> fileText;  // nullopt: no file
    double latitudeOffset;
    double longitudeOffset;
    const char* script;  // for the position 22.5, 113.25
};

// Lets googletest print a failing case field by field, with the file text quoted, instead of as
// raw bytes.
void PrintTo(const FixCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", file text " << testing::PrintToString(c.fileText)
         << ", latitude offset " << testing::PrintToString(c.latitudeOffset)
         << ", longitude offset " << testing::PrintToString(c.longitudeOffset)
         << ", script " << testing::PrintToString(c.script);
}

class ManualFix : public ::testing::TestWithParam<FixCase> {};

TEST_P(ManualFix, GivesTheOffsetsAddedToThePosition)
{
    const FixCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("ManualFix.txt");
    // With no file text nothing is written, so the read meets a path that does not exist; that is
    // how NoFileGivesDefaults gets 0.001 and -0.0003.
    if (c.fileText) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes the exact bytes, including \r\n and no final newline, and the file is closed when
        // f leaves this block, before ReadManualFix opens it.
        f.write(c.fileText->data(), qint64(c.fileText->size()));
    }
    const MapOffsets offsets = ReadManualFix(path);
    EXPECT_DOUBLE_EQ(offsets.latitude, c.latitudeOffset);
    EXPECT_DOUBLE_EQ(offsets.longitude, c.longitudeOffset);
    // For example, with offsets 0.002 and 0 the position becomes 22.502 and 113.25, printed as
    // "22.502000" and "113.250000".
    EXPECT_EQ(SetLocationScript(22.5 + offsets.latitude, 113.25 + offsets.longitude).toStdString(), c.script);
}

// An absent file gives the defaults, but an empty one gives zeros. Values 0.1 and -0.25, or nan
// and inf, keep both defaults. A line of plain text gives zero for that line only. Text after a
// number and lines after the second are ignored. The lambda turns each case name into the test
// name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManualFix,
    ::testing::Values(
        FixCase{"NoFileGivesDefaults", std::nullopt, 0.001, -0.0003, R"(SetLocation("22.501000","113.249700"))"},
        FixCase{"ZerosLeaveThePosition", "0\n0\n", 0.0, 0.0, R"(SetLocation("22.500000","113.250000"))"},
        FixCase{"EmptyFileGivesZeros", "", 0.0, 0.0, R"(SetLocation("22.500000","113.250000"))"},
        FixCase{"MissingSecondLineGivesZero", "0.002\n", 0.002, 0.0, R"(SetLocation("22.502000","113.250000"))"},
        FixCase{"TooLargeKeepsDefaults", "0.1\r\n-0.25\r\n", 0.001, -0.0003,
                R"(SetLocation("22.501000","113.249700"))"},
        FixCase{"TextGivesZero", "north\n0.005\n", 0.0, 0.005, R"(SetLocation("22.500000","113.255000"))"},
        FixCase{"LeadingSpaceSignAndTrailingText", "  -0.002 deg\r\n+.0005x\r\n", -0.002, 0.0005,
                R"(SetLocation("22.498000","113.250500"))"},
        FixCase{"Exponents", "1e-3\n-5E-4\n", 0.001, -0.0005, R"(SetLocation("22.501000","113.249500"))"},
        FixCase{"NotANumberKeepsDefaults", "nan\ninf\n", 0.001, -0.0003, R"(SetLocation("22.501000","113.249700"))"},
        FixCase{"LinesAfterTheSecondIgnored", "0.003\n0.004\n0.09\n", 0.003, 0.004,
                R"(SetLocation("22.503000","113.254000"))"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManualFixFile, FolderInsteadOfFileGivesDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkdir(dir.filePath("ManualFix.txt")));
    // A folder at the file's path and an empty path both read as no file and give the defaults.
    for (const QString& path : {dir.filePath("ManualFix.txt"), QString()}) {
        const MapOffsets offsets = ReadManualFix(path);
        EXPECT_DOUBLE_EQ(offsets.latitude, 0.001);
        EXPECT_DOUBLE_EQ(offsets.longitude, -0.0003);
    }
}

// Values are rounded to six decimals, and the sign survives rounding to zero: -0.0000004 gives
// "-0.000000" while 179.9999996 rounds up to "180.000000".
TEST(SetLocation, WritesSixDecimalsWithSign)
{
    struct Case {
        double latitude;
        double longitude;
        const char* script;
    };
    for (const Case& c : {Case{-33.8688, -151.2093, R"(SetLocation("-33.868800","-151.209300"))"},
                          Case{0.0, 0.0, R"(SetLocation("0.000000","0.000000"))"},
                          Case{12.3456789, -0.0000004, R"(SetLocation("12.345679","-0.000000"))"},
                          Case{-0.5, 179.9999996, R"(SetLocation("-0.500000","180.000000"))"}})
        EXPECT_EQ(SetLocationScript(c.latitude, c.longitude).toStdString(), c.script);
}

} // namespace
