// The two windows of the crash reporter: the crash dialog the user sees after a crash, and the
// details dialog that lists the report's files and shows the one clicked, as text or as a hex
// dump. Both work on a report they do not own.
#pragma once

#include <QDialog>
#include <QModelIndex>

#include <cstddef>
#include <cstdint>
#include <memory>

class QPlainTextEdit;
class QStandardItemModel;

namespace Ui {
class report_dlg;
class report_details_dlg;
} // namespace Ui

namespace crashrpt {

class report;

class report_dlg : public QDialog {
    Q_OBJECT
public:
    explicit report_dlg(const report& r);
    ~report_dlg() override;

    // The user asked to leave the project copies out of the archive.
    bool exclude_config() const;

public slots:
    void show_report();

private:
    std::unique_ptr<Ui::report_dlg> ui_;
    const report* report_;
};

class report_details_dlg : public QDialog {
    Q_OBJECT
public:
    report_details_dlg(const report& r, QWidget* parent);
    ~report_details_dlg() override;

    QStandardItemModel* model() const { return model_; }

public slots:
    void on_clicked(const QModelIndex& index);

private:
    std::unique_ptr<Ui::report_details_dlg> ui_;
    const report* report_;
    QStandardItemModel* model_;
};

// Whether the bytes count as text: at most 5 control bytes other than tab, line feed, vertical
// tab, form feed and carriage return.
bool is_text(const unsigned char* bytes, std::size_t count);

// Eight lowercase hexadecimal digits of v into out (no terminator).
void hex8(std::uint32_t v, char* out);

// The dump text: 66 characters a line, 16 bytes a line, a last partial line filled with zero
// bytes.
QString hex_dump_text(const unsigned char* bytes, std::size_t count);

// Inserts the dump of the bytes into the viewer.
void hex_dump(QPlainTextEdit* viewer, const unsigned char* bytes, std::size_t count);

} // namespace crashrpt
