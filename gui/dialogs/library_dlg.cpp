/*
 * Shows the panel's picture library as a grid of thumbnails, each with a caption and a radio
 * button, and edits that library in place. rows_ maps each grid row to its library index; pictures
 * with no data get no row, so the two indices can differ. Add and Replace convert files through
 * converter and check the count and byte limits; Replace also points every element slot that named
 * the old picture at the new one. Remove keeps pictures still used by a banner, and Save writes
 * PNG files into a chosen folder. mouse_flt turns a click on a thumbnail into checking its row,
 * and each change rebuilds the grid.
 */
#include "gui/dialogs/library_dlg.h"

#include "ui_library_dlg.h"

#include "common/float_equal.h"
#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/stored_picture.h"
#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"
#include "platform/help.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/converter.h"
#include "zelta7/schemes/msch_screen.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QShortcut>

#include <algorithm>

namespace {

// Four per row: the sixth picture (n 5) lands in grid row 2, column 2.
constexpr int pictures_per_grid_row = 4;

// The dialog's messages: a plain box with its text and nothing else.
void tell(const std::string& text)
{
    prompt_box box;
    box.icon = QMessageBox::NoIcon;
    box.text = to_qstring(text);
    box.buttons << QStringLiteral("OK");
    box.default_button = 0;
    box.escape_button = 0;
    prompt::current().message(nullptr, box);
}

bool confirm_replacement(QWidget* parent)
{
    const QStringList buttons { to_qstring(tr_utf8("library_dlg", "Yes")), to_qstring(tr_utf8("library_dlg", "Cancel")) };
    // Only "Yes" (index 0) confirms; Escape maps to "Cancel".
    return ask(parent, QMessageBox::Warning, to_qstring(tr_utf8("library_dlg", "Replacing image")),
               to_qstring(tr_utf8("library_dlg", "Replace images in all elements?")), buttons, 0, 1) == 0;
}

void take_picture(std::string& name, image_data& slot, std::uint32_t& width, std::uint32_t& height,
                  const std::string& new_name, const std::string& old_name, const library_image& picture)
{
    // Only slots that name old_name change. When either side of the picture exceeds the element's,
    // both sides are taken from the picture: an element of 100x50 given an 80x60 picture becomes
    // 80x60.
    if (name != old_name)
        return;
    name = new_name;
    slot.buf = picture.data;
    slot.x = picture.x;
    slot.y = picture.y;
    if (picture.x > width || picture.y > height) {
        width = picture.x;
        height = picture.y;
    }
}

// The part of a stored name a file may be called by: what follows its last folder separator
// (of either system) up to its first dot, every character no file system takes in a name
// made '_'. Nothing is left of a name that begins with a dot: '_' stands for it then.
QString file_base_name(const std::string& stored)
{
    QString name = to_qstring(stored);
    // "C:\img\logo.v2.png" gives "logo"; ".png" leaves nothing and gives "_".
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("<>:\"/\\|?*").contains(c))
            c = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("_") : name;
}

// Whether path, and what it leads to when it exists (a link), lies inside the folder.
bool inside_folder(const QString& folder, const QString& path)
{
    // First a textual check: the cleaned absolute path must start with the folder plus "/".
    const QString base = QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
    if (!QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(base))
        return false;
    const QFileInfo target(path);
    // A path that does not exist yet and is no link passes on the textual check alone.
    if (!target.exists() && !target.isSymLink())
        return true;
    const QString real_folder = QFileInfo(folder).canonicalFilePath();
    const QString real_target = target.canonicalFilePath();
    // An existing path or a link is judged by where it really leads. A dangling link has an empty
    // canonical path, so it counts as outside.
    return !real_folder.isEmpty() && !real_target.isEmpty() && real_target.startsWith(real_folder + QLatin1Char('/'));
}

} // namespace

// ---- mouse_flt -------------------------------------------------------------------------------

mouse_flt::mouse_flt(library_dlg* dialog) : QObject(dialog), dialog_(dialog) {}

bool mouse_flt::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The position is in the icons widget's coordinates, the same as the thumbnails' geometry;
        // a click outside every thumbnail changes nothing.
        const int row = dialog_->row_at(static_cast<QMouseEvent*>(event)->pos());
        if (row >= 0) {
            dialog_->check_row(row);
            emit updated();
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- library_dlg -----------------------------------------------------------------------------

library_dlg::library_dlg(QWidget* parent, const QString& current_name, panel* p, bool manage_only)
    : QDialog(parent), ui_(std::make_unique<Ui::library_dlg>()), panel_(p), manage_only_(manage_only)
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    grid_ = new QGridLayout(ui_->icons);
    filter_ = new mouse_flt(this);
    connect(filter_, &mouse_flt::updated, this, &library_dlg::update_ctrls);
    ui_->icons->installEventFilter(filter_);

    build_rows();
    // The radio buttons share one parent and exclude each other, so if several names match, the
    // last match stays checked.
    for (const row& r : rows_)
        if (to_qstring(library()[r.picture].name) == current_name)
            r.radio->setChecked(true);
    update_ctrls();

    // A lambda, so that on_add runs with its default argument rather than receiving the clicked
    // flag as rep.
    connect(ui_->add, &QPushButton::clicked, this, [this] { on_add(); });
    connect(ui_->replace, &QPushButton::clicked, this, &library_dlg::on_replace);
    connect(ui_->rem, &QPushButton::clicked, this, &library_dlg::on_rem);
    connect(ui_->rem_all, &QPushButton::clicked, this, &library_dlg::on_rem_all);
    connect(ui_->save, &QPushButton::clicked, this, &library_dlg::on_save_all);
    connect(ui_->box, &QDialogButtonBox::accepted, this, &library_dlg::on_ok);
    connect(ui_->box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &library_dlg::on_help);
    install_wheel_filters(this);

    // When the library is only managed, the dialog offers just Close.
    if (manage_only_)
        ui_->box->setStandardButtons(QDialogButtonBox::Close);
}

library_dlg::~library_dlg() = default;

std::vector<library_image>& library_dlg::library() const
{
    // The panel's own list: every edit made here changes the panel directly.
    return panel_->screens.mschs().images;
}

void library_dlg::build_rows()
{
    // Deleting the widgets also takes them out of the grid layout.
    for (const row& r : rows_) {
        delete r.thumbnail;
        delete r.caption;
        delete r.radio;
    }
    rows_.clear();
    const std::vector<library_image>& pictures = library();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const library_image& picture = pictures[i];
        // A picture with no data gets no row, so a row's library index must be read from
        // rows_[r].picture.
        if (picture.data.empty())
            continue;
        auto* thumbnail = new QLabel(ui_->icons);
        thumbnail->setAlignment(Qt::AlignCenter);
        thumbnail->setFrameShape(QFrame::Box);
        thumbnail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        thumbnail->setBackgroundRole(QPalette::Base);
        thumbnail->setAutoFillBackground(true);
        thumbnail->setMinimumSize(thumbnail_side, thumbnail_side);
        const QImage image = decode_stored_picture(picture.data);
        if (!image.isNull()) {
            // The thumbnail's width is at most thumbnail_side and its height follows the ratio, so
            // a 400x200 picture stays half as tall as it is wide.
            const float ratio = static_cast<float>(image.width()) / static_cast<float>(image.height());
            const int width = std::min(image.width(), thumbnail_side);
            const int height = static_cast<int>(static_cast<float>(width) / ratio);
            thumbnail->setPixmap(
                QPixmap::fromImage(image).scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }

        // The name comes from the project file: shown as text, never as markup.
        auto* caption = new QLabel(
            QStringLiteral("<b>%1</b>").arg(to_qstring(picture.name).toHtmlEscaped()), ui_->icons);
        caption->setTextFormat(Qt::RichText);
        caption->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

        auto* radio = new QRadioButton(ui_->icons);
        connect(radio, &QRadioButton::clicked, this, &library_dlg::update_ctrls);

        // Grid row 0 and column 0 stay empty.
        const int n = static_cast<int>(rows_.size());
        // Row and column both start at 1.
        const int grid_row = n / pictures_per_grid_row + 1;
        const int grid_column = n % pictures_per_grid_row + 1;
        grid_->addWidget(thumbnail, grid_row, grid_column);
        grid_->addWidget(caption, grid_row, grid_column, Qt::AlignTop | Qt::AlignHCenter);
        grid_->addWidget(radio, grid_row, grid_column, Qt::AlignTop | Qt::AlignLeft);
        rows_.push_back({ i, thumbnail, caption, radio });
    }
    update_ctrls();
}

void library_dlg::rebuild_keeping(int checked)
{
    build_rows();
    // The checked position is kept, not the picture: after a removal a different picture may stand
    // there.
    if (checked >= 0 && checked < row_count())
        check_row(checked);
}

int library_dlg::row_at(const QPoint& pos) const
{
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].thumbnail->geometry().contains(pos))
            return static_cast<int>(r);
    return -1;
}

void library_dlg::check_row(int row)
{
    // An out-of-range row only refreshes the buttons.
    if (row >= 0 && row < row_count())
        rows_[static_cast<std::size_t>(row)].radio->setChecked(true);
    update_ctrls();
}

int library_dlg::checked_row() const
{
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].radio->isChecked())
            return static_cast<int>(r);
    return -1;
}

void library_dlg::update_ctrls()
{
    const bool checked = checked_row() >= 0;
    ui_->replace->setEnabled(checked);
    ui_->rem->setEnabled(checked);
    // Remove All and Save depend on the library, which may hold pictures with no data and
    // therefore no row.
    const bool any = !library().empty();
    ui_->rem_all->setEnabled(any);
    ui_->save->setEnabled(any);
}

bool library_dlg::on_add(int rep)
{
    const QString caption = to_qstring(tr_utf8("library_dlg", "Open Images"));
    const QString filter = to_qstring(tr_format("converter", "Image Files (%1%)", converter::file_filter()));
    QStringList files;
    // rep -1 picks several files to add; any other value picks one file, which replaces row rep
    // only when that row exists.
    if (rep == -1) {
        files = prompt::current().open_file_names(this, caption, QString(), filter);
    } else {
        const QString file = prompt::current().open_file_name(this, caption, QString(), filter);
        if (!file.isEmpty())
            files << file;
    }

    const int checked = checked_row();
    const bool replacing = rep >= 0 && rep < row_count();
    std::vector<library_image>& pictures = library();
    const std::size_t capacity = msch_screens::image_capacity(panel_);
    try {
        for (const QString& file : files) {
            // Adding needs a free place; a replacement does not grow the list, so it may go on at
            // full capacity. With capacity 32 and 32 pictures, Add stops here and Replace goes on.
            if (replacing ? pictures.size() > capacity : pictures.size() >= capacity) {
                tell(tr_utf8("library_dlg", "Images max elements count exceeded."));
                break;
            }
            const std::string path = to_std_string(file);
            const std::string name = to_std_string(QFileInfo(file).fileName());
            const auto size = converter::image_size(path);
            // Each file is converted at the stored size library_picture_size derives from its own
            // size.
            const QSize stored = library_picture_size(size.first, size.second);
            std::vector<std::uint8_t> data;
            converter::convert(path, static_cast<std::uint32_t>(stored.width()),
                               static_cast<std::uint32_t>(stored.height()), data);
            // An oversized picture is reported and skipped, and the next file is tried.
            if (!library_takes(data.size(), panel_)) {
                tell(tr_format("library_dlg", "Image %s size exceed %d.", name, msch_screens::image_byte_limit(panel_)));
                continue;
            }
            // Names must be unique, including against the picture being replaced, so replacing one
            // with a file of the same name is refused.
            if (std::any_of(pictures.begin(), pictures.end(), [&](const library_image& p) { return p.name == name; })) {
                tell(to_std_string(to_qstring(tr_utf8("library_dlg", "File %1 already in list.")).arg(to_qstring(name))));
                continue;
            }
            library_image picture;
            picture.name = name;
            picture.data = std::move(data);
            picture.x = static_cast<std::uint32_t>(stored.width());
            picture.y = static_cast<std::uint32_t>(stored.height());
            if (replacing) {
                // Declining leaves the list untouched and skips the rebuild.
                if (!confirm_replacement(this))
                    return false;
                library_image& target = pictures[rows_[static_cast<std::size_t>(rep)].picture];
                const std::string old_name = target.name;
                // The new name is taken over too, and every slot on scheme screens and faces that
                // named the old picture now names the new one.
                target = std::move(picture);
                msch_screens& schemes = panel_->screens.mschs();
                for (msch_screen& s : schemes)
                    replace_image_in_elements(s, target.name, old_name, target);
                for (msch_face& f : panel_->screens.faces())
                    replace_image_in_elements(f, target.name, old_name, target);
            } else {
                pictures.push_back(std::move(picture));
            }
        }
    } catch (...) {
        // The pictures taken before the failing file stay; the grid shows them.
        rebuild_keeping(checked);
        throw;
    }
    rebuild_keeping(checked);
    return true;
}

void library_dlg::on_replace()
{
    const int row = checked_row();
    if (row < 0)
        return;
    // On success the row is checked again and, unless the library is only managed, the dialog is
    // accepted with that picture.
    if (on_add(row)) {
        check_row(row);
        if (!manage_only_)
            on_ok();
    }
    update_ctrls();
}

void library_dlg::on_ok()
{
    const int row = checked_row();
    // With nothing checked, selected_name_ keeps its previous value.
    if (row >= 0)
        selected_name_ = to_qstring(library()[rows_[static_cast<std::size_t>(row)].picture].name);
    accept();
}

void library_dlg::on_rem()
{
    const int row = checked_row();
    if (row < 0)
        return;
    std::vector<library_image>& pictures = library();
    const std::size_t i = rows_[static_cast<std::size_t>(row)].picture;
    // A picture still in use stays, and image_in_use has already said where it is used; the
    // rebuilt grid has nothing checked.
    if (!image_in_use(panel_->screens.mschs(), pictures[i]))
        pictures.erase(pictures.begin() + static_cast<std::ptrdiff_t>(i));
    build_rows();
}

void library_dlg::on_rem_all()
{
    std::vector<library_image>& pictures = library();
    const msch_screens& schemes = panel_->screens.mschs();
    std::vector<library_image> kept;
    // Unused pictures are dropped, including those with no data; each kept one is reported by its
    // own message.
    for (library_image& p : pictures)
        if (image_in_use(schemes, p))
            kept.push_back(std::move(p));
    pictures = std::move(kept);
    build_rows();
}

void library_dlg::on_save_all()
{
    const std::vector<library_image>& pictures = library();
    if (pictures.empty())
        return;
    // The busy cursor spans the folder dialog and all the writing.
    busy_cursor busy;
    const QString folder = prompt::current().existing_directory(
        this, to_qstring(tr_utf8("library_dlg", "Open Directory")), QStringLiteral("/home"));
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    QSet<QString> written;
    QStringList failed;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const library_image& picture = pictures[i];
        if (picture.data.empty())
            continue;
        const QString base = file_base_name(picture.name);
        QString target = QDir::toNativeSeparators(dir.filePath(base + QStringLiteral(".png")));
        // Clashes are checked only among the files written now: "a.bmp" at index 0 and "a.jpg" at
        // index 3 give "a.png" and "a_dubl_3.png". A file already on disk is overwritten.
        if (written.contains(target))
            target = QDir::toNativeSeparators(
                dir.filePath(QStringLiteral("%1_dubl_%2").arg(base).arg(i) + QStringLiteral(".png")));
        const QImage image = decode_stored_picture(picture.data);
        // A failed picture is listed and skipped, so the others are still written.
        if (image.isNull() || !inside_folder(folder, target) || !image.save(target, "PNG")) {
            failed << to_qstring(picture.name);
            continue;
        }
        written.insert(target);
    }
    if (!failed.isEmpty())
        tell(to_std_string(to_qstring(tr_utf8("library_dlg", "These images were not saved: %1"))
                               .arg(failed.join(QStringLiteral(", ")))));
}

void library_dlg::on_help()
{
    show_help(effectiveWinId(), help_topic_path(QStringLiteral("mwa_lib")));
}

// ---- free functions --------------------------------------------------------------------------

QSize library_picture_size(std::uint32_t w, std::uint32_t h)
{
    // A zero side is returned as it is, without scaling.
    if (w == 0 || h == 0)
        return QSize(static_cast<int>(w), static_cast<int>(h));
    const float ratio = round_to_step(static_cast<float>(w) / static_cast<float>(h), 0.00001f);
    const std::uint32_t side = library_dlg::longest_side;
    // A very narrow picture keeps one pixel of its shorter side rather than none.
    const auto at_least_one = [](std::uint32_t v) { return static_cast<int>(std::max<std::uint32_t>(v, 1)); };
    // A wide picture has its width capped at longest_side and its height derived from the ratio;
    // an uncapped width keeps the exact height. A tall or square picture caps its height the same
    // way.
    if (ratio > 1.0f) {
        const std::uint32_t width = std::min(w, side);
        const std::uint32_t height = width == w ? h : static_cast<std::uint32_t>(static_cast<float>(width) / ratio);
        return QSize(at_least_one(width), at_least_one(height));
    }
    const std::uint32_t height = std::min(h, side);
    const std::uint32_t width = height == h ? w : static_cast<std::uint32_t>(ratio * static_cast<float>(height));
    return QSize(at_least_one(width), at_least_one(height));
}

bool library_takes(std::size_t bytes, const panel* p)
{
    // The limit itself is excluded: a picture of exactly image_byte_limit bytes is refused.
    return bytes < msch_screens::image_byte_limit(p);
}

bool image_in_use(const msch_screens& schemes, const library_image& picture)
{
    for (const msch_screen& s : schemes) {
        for (const msch_element& element : s) {
            // Only banner items count as uses here; the first one found is reported and ends the
            // search.
            if (element.type.value() != msch_element_definition::banner)
                continue;
            for (const msch_banner_item& item : element.banner_items) {
                if (!item.ipath.empty() && item.ipath == picture.name) {
                    tell(tr_format("library_dlg", "Image %s is used: %s -> %s.", picture.name, s.display_name(),
                                   element.id_text()));
                    return true;
                }
            }
        }
    }
    return false;
}

void replace_image_in_elements(msch_screen& screen, const std::string& new_name, const std::string& old_name,
                               const library_image& picture)
{
    for (msch_element& element : screen) {
        // Each slot kind is handled: banner items, button states, and both slots of each image
        // state.
        switch (element.type.value()) {
        case msch_element_definition::banner:
            for (msch_banner_item& item : element.banner_items)
                take_picture(item.ipath, item.image, element.width, element.height, new_name, old_name, picture);
            break;
        case msch_element_definition::button:
            for (msch_button_state& state : element.button_states.items)
                take_picture(state.ipath, state.image, element.width, element.height, new_name, old_name, picture);
            break;
        case msch_element_definition::image:
            for (msch_image_state& state : element.image_states) {
                take_picture(state.ipath, state.image, element.width, element.height, new_name, old_name, picture);
                take_picture(state.ipath2, state.image2, element.width, element.height, new_name, old_name, picture);
            }
            break;
        default:
            break;
        }
    }
}
