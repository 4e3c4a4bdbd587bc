// A panel's image library as a grid of thumbnails: pictures are added from files (fitted into
// the panel's limits), replaced (also in every scheme element that shows them), removed when
// no banner uses them, saved into a folder, and, in selection mode, one is picked. Every change
// acts on the library at once; closing the dialog takes nothing back.
#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class library_dlg;
}
class QGridLayout;
class QLabel;
class QRadioButton;
class library_dlg;
class msch_screen;
class msch_screens;
class panel;
struct library_image;

// Presses on the thumbnail grid: a press on a thumbnail checks its row. The press goes on.
class mouse_flt : public QObject {
    Q_OBJECT
public:
    explicit mouse_flt(library_dlg* dialog);
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void updated();

private:
    library_dlg* dialog_;
};

class library_dlg : public QDialog {
    Q_OBJECT
public:
    // The longer side of a stored picture, in pixels.
    static constexpr std::uint32_t longest_side = 200;
    // The side of a thumbnail's cell, and the widest a thumbnail is drawn.
    static constexpr int thumbnail_side = 132;

    // manage_only: management mode (a Close button, nothing returned); otherwise selection
    // mode, with the row of current_name checked. The panel's library is edited in place; p
    // is never null.
    library_dlg(QWidget* parent, const QString& current_name, panel* p, bool manage_only);
    ~library_dlg() override;

    // The picture chosen in selection mode once the dialog was accepted; empty for none.
    const QString& selected_name() const { return selected_name_; }

    // Adds the chosen files (rep -1) or replaces the picture of row rep by one file. False only
    // when the replacement was not confirmed. A file the converter cannot read throws its
    // error, the pictures taken before it staying in the library and in the grid.
    bool on_add(int rep = -1);
    void on_replace();
    void on_ok();
    void on_rem();
    void on_rem_all();
    void on_save_all();
    void on_help();
    void update_ctrls();

    // The row whose thumbnail holds the point of the grid widget; -1 for none.
    int row_at(const QPoint& pos) const;
    // Checks the row's radio button; the buttons follow.
    void check_row(int row);
    // The checked row; -1 for none.
    int checked_row() const;
    int row_count() const { return static_cast<int>(rows_.size()); }
    // The widgets of a row, and the library position of the picture it shows.
    QLabel* thumbnail(int row) const { return rows_.at(static_cast<std::size_t>(row)).thumbnail; }
    QLabel* caption(int row) const { return rows_.at(static_cast<std::size_t>(row)).caption; }
    QRadioButton* radio(int row) const { return rows_.at(static_cast<std::size_t>(row)).radio; }
    std::size_t picture_of(int row) const { return rows_.at(static_cast<std::size_t>(row)).picture; }

private:
    struct row {
        std::size_t picture;
        QLabel* thumbnail;
        QLabel* caption;
        QRadioButton* radio;
    };

    std::vector<library_image>& library() const;
    void build_rows();
    // Rebuilds the grid and checks the row again when it is still there.
    void rebuild_keeping(int checked);

    std::unique_ptr<Ui::library_dlg> ui_;
    panel* panel_;
    bool manage_only_;
    QString selected_name_;
    std::vector<row> rows_;
    QGridLayout* grid_;
    mouse_flt* filter_;
};

// The size a picture of w x h pixels is stored at: the longer side at most
// library_dlg::longest_side, the proportions kept as the ratio rounded to five decimals gives;
// never less than one pixel a side.
QSize library_picture_size(std::uint32_t w, std::uint32_t h);

// Whether the panel's library takes a converted picture of this many bytes.
bool library_takes(std::size_t bytes, const panel* p);

// Whether a banner of one of the panel's schemes shows the picture; the first use found is
// told to the user ("Image %s is used: %s -> %s.").
bool image_in_use(const msch_screens& schemes, const library_image& picture);

// Every picture slot of the screen's banners, buttons and image elements that names old_name
// takes new_name and a copy of the picture; an element smaller than the picture in either
// direction takes the picture's size.
void replace_image_in_elements(msch_screen& screen, const std::string& new_name, const std::string& old_name,
                               const library_image& picture);
