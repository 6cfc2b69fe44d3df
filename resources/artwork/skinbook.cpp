/*
 * Paints every bitmap of the skin into a table keyed by resource id, checks that table against the
 * ids and sizes the skin expects, and writes it out as one PNG per id. paint() has to run before
 * problems() or write(). problems() reports ids that are missing, wrongly sized or surplus, while
 * write() covers only the listed ids. The background, the two panels and the about picture are
 * painted first and then handed to the instrument and button painters.
 */
#include "skinbook.h"

#include <QDir>
#include <QImageWriter>

#include "aboutartist.h"
#include "backgroundartist.h"
#include "buttonartist.h"
#include "iconartist.h"
#include "instrumentartist.h"
#include "panelartist.h"
#include "skin.h"

// The 64 ids of the skin in ascending order; the gaps 147, 151–153, 161–162, 187, 190 and 198–201
// are left out of the list.
QList<int> SkinBook::ids()
{
    QList<int> list;
    list << 128;
    for (int id = 136; id <= 146; ++id)
        list << id;
    for (int id = 148; id <= 150; ++id)
        list << id;
    list << 154 << 155 << 156 << 157 << 158 << 159 << 160 << 163 << 164;
    for (int id = 165; id <= 186; ++id)
        list << id;
    list << 188 << 189;
    for (int id = 191; id <= 197; ++id)
        list << id;
    list << 202 << 203 << 204 << 205 << 206 << 207 << 208 << 209 << 210;
    return list;
}

void SkinBook::paint()
{
    // Clearing first means a second paint() keeps no images from an earlier run.
    m_images.clear();
    const QImage background = BackgroundArtist().paint();
    const PanelArtist panels;
    const QImage recordPanel = panels.recordPanel();
    const QImage infoPanel = panels.infoPanel();
    const QImage about = AboutArtist().paint();
    m_images.insert(202, background);
    m_images.insert(210, BackgroundArtist().speakerOff());
    m_images.insert(154, recordPanel);
    m_images.insert(160, infoPanel);
    m_images.insert(203, about);
    m_images.insert(128, IconArtist().paint());

    // The instruments get the finished background, so it has to be painted before them.
    const InstrumentArtist instruments(background);
    m_images.insert(208, instruments.gauge(true));
    m_images.insert(209, instruments.gauge(false));
    m_images.insert(188, instruments.positionChannel());
    m_images.insert(189, instruments.positionThumb());
    m_images.insert(163, instruments.volumeChannel(false));
    m_images.insert(164, instruments.volumeChannel(true));

    // Faces are copied in last, and QHash::insert replaces a value already there, so a face whose
    // id was painted above takes its place.
    const QHash<int, QImage> faces = ButtonArtist(background, recordPanel, infoPanel, about).paintAll();
    for (auto it = faces.cbegin(); it != faces.cend(); ++it)
        m_images.insert(it.key(), it.value());
}

QStringList SkinBook::problems() const
{
    QStringList list;
    for (int id : ids()) {
        const auto it = m_images.constFind(id);
        if (it == m_images.cend()) {
            list << QStringLiteral("%1: not painted").arg(id);
            continue;
        }
        // Example: if id 189 comes out 30 x 16, this reports "189: painted 30x16, the program
        // expects 29x16".
        if (it->size() != SkinSize(id))
            list << QStringLiteral("%1: painted %2x%3, the program expects %4x%5")
                        .arg(id)
                        .arg(it->width())
                        .arg(it->height())
                        .arg(SkinSize(id).width())
                        .arg(SkinSize(id).height());
    }
    // ids() builds its list anew on each call, so this runs once for every painted image.
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it)
        if (!ids().contains(it.key()))
            list << QStringLiteral("%1: painted but not part of the skin").arg(it.key());
    return list;
}

bool SkinBook::write(const QString& folder, QString* error) const
{
    // mkpath also succeeds when the folder already exists; error must point somewhere, because it
    // is written on each failing path.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    for (int id : ids()) {
        // The program reads every bitmap as opaque RGB; only the icon keeps alpha.
        const QImage image = id == 128 ? m_images.value(id).convertToFormat(QImage::Format_ARGB32)
                                       : m_images.value(id).convertToFormat(QImage::Format_RGB32);
        // Each image is named after its id, e.g. 202 becomes 202.png inside folder.
        const QString path = QDir(folder).filePath(QStringLiteral("%1.png").arg(id));
        QImageWriter writer(path, "png");
        // Writing stops at the first failure, and the files written before it stay.
        if (!writer.write(image)) {
            *error = QStringLiteral("%1: %2").arg(path, writer.errorString());
            return false;
        }
    }
    return true;
}
