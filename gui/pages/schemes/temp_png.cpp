/*
 * Decodes stored picture bytes and writes them as a PNG under a name no other file has, returning
 * the path; bytes that do not decode bring up a warning box first.
 */
#include "gui/pages/schemes/temp_png.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/stored_picture.h"
#include "gui/shell/prompt.h"
#include "platform/private_temp.h"

#include <QImage>
#include <QTemporaryFile>

std::string save_image_to_temp_png(const std::vector<std::uint8_t>& bytes)
{
    const QImage picture = decode_stored_picture(bytes);
    if (picture.isNull()) {
        ask(nullptr, QMessageBox::Warning, to_qstring(tr_utf8("msch_screen_editor", "Message")),
            to_qstring(tr_utf8("msch_screen_editor", "Can't load image")), { QStringLiteral("OK") }, 0, 0);
        return std::string();
    }
    // Never a fixed name in a shared folder: another user could have put a link there.
    const boost::filesystem::path folder = platform::private_temp_dir();
    if (folder.empty())
        return std::string();
    // QTemporaryFile swaps the Xs for unique characters and creates the file on open(), so an
    // existing file is never reused.
    QTemporaryFile file(QString::fromStdString((folder / "scheme_XXXXXX.png").string()));
    if (!file.open())
        return std::string();
    // The flush puts the bytes on disk before the caller opens the file by its path.
    if (!picture.save(&file, "PNG") || !file.flush()) {
        file.remove();
        return std::string();
    }
    // Without this, the destructor would delete the file the caller is about to read.
    file.setAutoRemove(false);
    return to_std_string(file.fileName());
}
