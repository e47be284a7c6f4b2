#include "frame/ClipboardTransfer.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <vector>

namespace clipboard {

QString MimeType(const QString& formatName) {
    return formatName;
}

std::unique_ptr<QMimeData> SubtreeMimeData(const Template& tmpl, ItemAddress address, const QString& mimeType,
                                           std::size_t minimumBytes) {
    std::vector<std::uint8_t> block;
    if (!WriteClipBlock(tmpl, address, block)) return nullptr;
    if (block.size() < minimumBytes) block.resize(minimumBytes, 0);
    auto data = std::make_unique<QMimeData>();
    data->setData(mimeType,
                  QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));
    return data;
}

}  // namespace clipboard
