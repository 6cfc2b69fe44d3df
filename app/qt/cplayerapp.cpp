/*
 * Starts the player and gives it its look: InitInstance prepares the video path, builds the main
 * window, warns of missing plugins, queues the command-line paths and runs the window modally
 * until it closes. ApplyDarkLook sets the Fusion style and one dark palette on the application and
 * on tooltips.
 */
#include "cplayerapp.h"

#include "cdxgraph.h"
#include "cplayerdlg.h"
#include "uiseam.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>

bool CPlayerApp::InitInstance(const QString& argv0, const QStringList& paths)
{
    // While the window is built, a worker finds out how the picture is drawn.
    CDXGraph::PrepareVideoPath();
    CPlayerDlg dialog(argv0);
    const QString missing = CDXGraph::MissingPluginsMessage();
    // An empty message means every plugin was found.
    if (!missing.isEmpty())
        UiSeam::Warn(&dialog, QStringLiteral("Dashtrail"), missing);
    // A recording plays on the window as shown, so it opens once the loop runs.
    if (!paths.isEmpty())
        QMetaObject::invokeMethod(&dialog, [&dialog, paths] { dialog.OpenPaths(paths); }, Qt::QueuedConnection);
    // Blocks until the window closes; the queued OpenPaths runs inside this loop, while dialog
    // still exists.
    dialog.exec();
    // Always false, whatever happened in the window.
    return false;
}

int CPlayerApp::ExitInstance()
{
    // Always 0.
    return 0;
}

void ApplyDarkLook(QApplication& application)
{
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    const QColor window(0x23, 0x27, 0x2d);
    const QColor base(0x17, 0x1a, 0x1e);
    const QColor text(0xd8, 0xdd, 0xe3);
    const QColor accent(0x2e, 0xa8, 0xc8);
    // These calls without a group set the colour in every group; the Disabled ones below must come
    // after them, or the greys would be overwritten.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, QColor(0x10, 0x12, 0x15));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x88, 0x92));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x2d, 0x32, 0x39));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6a, 0x72, 0x7c));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6a, 0x72, 0x7c));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6a, 0x72, 0x7c));
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    application.setPalette(palette);
    QToolTip::setPalette(palette);
}
