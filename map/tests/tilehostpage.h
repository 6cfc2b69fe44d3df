#pragma once
// The map page with its tiles aimed elsewhere (a host out of reach, as on a
// machine without a network), for the tests of the browser and the panel.
#include <QByteArray>
#include <QCryptographicHash>

// The page's policy names its inline script by its hash: the changed script
// is named instead.
inline QByteArray withTileHost(QByteArray page, const QByteArray& host)
{
    const QByteArray before = page;
    page.replace("https://tile.openstreetmap.org/", host);
    const auto scriptHash = [](const QByteArray& text) {
        const qsizetype start = text.indexOf("<script>\n") + qsizetype(sizeof "<script>") - 1;
        const QByteArray script = text.mid(start, text.indexOf("</script>", start) - start);
        return "'sha256-" + QCryptographicHash::hash(script, QCryptographicHash::Sha256).toBase64() + "'";
    };
    page.replace(scriptHash(before), scriptHash(page));
    return page;
}
