/*
 * Decodes picture bytes from a project with QImageReader, checking the size the header declares
 * against the largest canvas before any pixel is read, and the decoded size again afterwards.
 */
#include "gui/framework/stored_picture.h"

#include "zelta7/schemes/msch_screen.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <climits>

QSize largest_stored_picture()
{
    // Both sizes are the large canvas constants of msch_canvas_size.
    return QSize(static_cast<int>(msch_canvas_size::large_width), static_cast<int>(msch_canvas_size::large_height));
}

QImage decode_stored_picture(const std::uint8_t* data, std::size_t size)
{
    // Null or empty data, and sizes beyond what a QByteArray's int length holds, give a null
    // image.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return QImage();
    // The bytes stay where they are; the buffer only reads them.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    // The buffer has no file name, so the format is found from the bytes.
    reader.setDecideFormatFromContent(true);
    // size() reads only the header; a format that cannot tell its size gives an invalid size and
    // so a null image.
    const QSize declared = reader.size();
    const QSize largest = largest_stored_picture();
    if (!declared.isValid() || declared.isEmpty() || declared.width() > largest.width()
        || declared.height() > largest.height())
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    // A reader that told one size and decoded another is not believed either.
    if (image.width() > largest.width() || image.height() > largest.height())
        return QImage();
    return image;
}

QImage decode_stored_picture(const std::vector<std::uint8_t>& data)
{
    // An empty vector reaches the size check of the other overload and gives a null image.
    return decode_stored_picture(data.data(), data.size());
}
