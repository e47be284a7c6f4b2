/*
 * Builds the clipboard data for a copied subtree. SubtreeMimeData comes first and makes the object
 * with the binary block; AddReadableForms then adds text and HTML to that same object, leaving the
 * block as it is.
 */
#include "frame/ClipboardTransfer.h"

#include "export/PlainWriters.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <string>
#include <vector>

namespace clipboard {

QString MimeType(const QString& formatName) {
    return formatName;
}

std::unique_ptr<QMimeData> SubtreeMimeData(const Template& tmpl, ItemAddress address, const QString& mimeType,
                                           std::size_t minimumBytes) {
    std::vector<std::uint8_t> block;
    if (!WriteClipBlock(tmpl, address, block)) return nullptr;
    // Padding only ever lengthens: a block of 300 bytes with a minimum of 1024 gets 724 zeros,
    // while a longer one is left whole.
    if (block.size() < minimumBytes) block.resize(minimumBytes, 0);
    auto data = std::make_unique<QMimeData>();
    data->setData(mimeType,
                  QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));
    return data;
}

void AddReadableForms(QMimeData& data, const Template& tmpl, ItemAddress address) {
    readable::Scope scope;
    // All three fields narrow the copy to the subtree itself, without the template's information.
    scope.wholeTemplate = false;
    scope.subtree = address;
    scope.withInformation = false;
    std::string text;
    // LF alone: Qt turns it into the system's line end (CR LF in CF_UNICODETEXT) itself.
    WritePlainText(tmpl, scope, StringSink(text), "\n");
    std::string html;
    WriteHtmlFragment(tmpl, scope, StringSink(html));
    data.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    data.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
}

}  // namespace clipboard
