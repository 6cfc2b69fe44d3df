// The export's tests draw readouts and read fonts (a QGuiApplication on the offscreen platform)
// and decode with GStreamer.
#include <gtest/gtest.h>
#include <gst/gst.h>

#include <QGuiApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    gst_init(&argc, &argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
