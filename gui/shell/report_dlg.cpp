/*
 * Two crash report dialogs over one report, which both hold by pointer, so it must outlive them.
 * report_dlg offers send or cancel and a choice to leave out a project copy, and opens
 * report_details_dlg on request. The details dialog lists the report's files with their
 * descriptions and sizes and shows a clicked file either as Latin-1 text or as a hex dump.
 * is_text, hex8 and hex_dump_text are the plain helpers behind that viewer.
 */
#include "gui/shell/report_dlg.h"

#include "gui/shell/crash_report.h"

#include "ui_report_details_dlg.h"
#include "ui_report_dlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QStandardItemModel>

#include <boost/filesystem/operations.hpp>

namespace crashrpt {

report_dlg::report_dlg(const report& r) : QDialog(nullptr), ui_(std::make_unique<Ui::report_dlg>()), report_(&r)
{
    ui_->setupUi(this);
    // Title and system menu only; the dialog has no parent.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    // Without a project copy there is nothing to leave out.
    bool has_copy = false;
    // Once a copy is found, || short-circuits and the remaining files are not asked about.
    for (const auto& file : r.files())
        has_copy = has_copy || report::is_project_copy(file.first);
    ui_->exclude_config->setEnabled(has_copy);
    connect(ui_->send_, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->showreport, &QPushButton::clicked, this, &report_dlg::show_report);
}

report_dlg::~report_dlg() = default;

bool report_dlg::exclude_config() const
{
    return ui_->exclude_config->isChecked();
}

void report_dlg::show_report()
{
    // Modal and on the stack; it shows the report as it is when opened.
    report_details_dlg details(*report_, this);
    details.exec();
}

report_details_dlg::report_details_dlg(const report& r, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::report_details_dlg>()), report_(&r),
      model_(new QStandardItemModel(0, 3, this))
{
    ui_->setupUi(this);
    model_->setHorizontalHeaderLabels({
        QCoreApplication::translate("crashrpt::report_details_dlg", "Filename"),
        QCoreApplication::translate("crashrpt::report_details_dlg", "Description"),
        QCoreApplication::translate("crashrpt::report_details_dlg", "Size, bytes"),
    });
    // Each file goes in at the top, so the list shows the table's last file first.
    for (const auto& file : r.files()) {
        boost::system::error_code ec;
        // A size that cannot be read is shown as 0 rather than failing the list.
        const auto size = boost::filesystem::file_size(file.first, ec);
        model_->insertRow(0);
        model_->setData(model_->index(0, 0), QString::fromStdString(file.first.string()));
        model_->setData(model_->index(0, 1), QString::fromStdString(file.second));
        model_->setData(model_->index(0, 2), static_cast<qint64>(ec ? 0 : size));
    }
    ui_->dump_view->setModel(model_);
    connect(ui_->dump_view, &QTreeView::clicked, this, &report_details_dlg::on_clicked);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
}

report_details_dlg::~report_details_dlg() = default;

void report_details_dlg::on_clicked(const QModelIndex& index)
{
    QPlainTextEdit* viewer = ui_->dump_edit;
    viewer->clear();
    viewer->setPlaceholderText(QString());
    if (!index.isValid())
        return;
    // The path is always taken from column 0, so a click on a row's description or size opens the
    // same file.
    const QString path = model_->data(model_->index(index.row(), 0)).toString();
    // An empty file cannot be mapped and a vanished one cannot be read: both show as an empty
    // view with a note, never as an error.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        viewer->setPlaceholderText(QCoreApplication::translate("crashrpt::report_details_dlg",
            "The file cannot be read."));
        return;
    }
    if (file.size() == 0) {
        viewer->setPlaceholderText(QCoreApplication::translate("crashrpt::report_details_dlg",
            "The file is empty."));
        return;
    }
    const auto size = static_cast<std::size_t>(file.size());
    // Mapping may fail; the file is then read whole, and a read shorter than its size counts as
    // unreadable.
    const uchar* bytes = file.map(0, file.size());
    QByteArray copy;
    if (!bytes) {
        copy = file.readAll();
        if (static_cast<std::size_t>(copy.size()) != size) {
            viewer->setPlaceholderText(QCoreApplication::translate("crashrpt::report_details_dlg",
                "The file cannot be read."));
            return;
        }
        bytes = reinterpret_cast<const uchar*>(copy.constData());
    }
    if (is_text(bytes, size))
        viewer->insertPlainText(QString::fromLatin1(reinterpret_cast<const char*>(bytes), static_cast<int>(size)));
    else
        hex_dump(viewer, bytes, size);
    // copy stays empty only when mapping succeeded, because size is above 0 and a read copy has
    // that size; so only mapped memory is unmapped.
    if (copy.isEmpty())
        file.unmap(const_cast<uchar*>(bytes));
}

bool is_text(const unsigned char* bytes, std::size_t count)
{
    int control = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        // Control bytes other than 9 to 13 (tab, line feed, vertical tab, form feed, carriage
        // return) are counted; up to five are tolerated and the sixth makes the data binary.
        if (b < 32 && (b < 9 || b > 13) && ++control > 5)
            return false;
    }
    return true;
}

void hex8(std::uint32_t v, char* out)
{
    static const char digits[] = "0123456789abcdef";
    // Writes exactly eight lowercase digits, most significant first, with leading zeros and no
    // terminating null: 255 gives "000000ff".
    for (int i = 7; i >= 0; --i) {
        out[i] = digits[v & 0xf];
        v >>= 4;
    }
}

QString hex_dump_text(const unsigned char* bytes, std::size_t count)
{
    // Each line is 66 characters: "0x", eight offset digits, ": ", four words of eight digits each
    // followed by a space (columns 12 to 47), sixteen characters (48 to 63) and "\r\n".
    constexpr std::size_t line_length = 66;
    // 20 bytes give two lines, 132 characters; an empty input gives no lines and an empty text.
    const std::size_t lines = (count + 15) / 16;
    std::string out(lines * line_length, ' ');
    for (std::size_t line = 0; line < lines; ++line) {
        // Zeroed so that the last line is padded with 00 bytes, shown as '.'.
        unsigned char row[16] = {};
        const std::size_t offset = line * 16;
        for (std::size_t i = 0; i < 16 && offset + i < count; ++i)
            row[i] = bytes[offset + i];
        char* p = &out[line * line_length];
        p[0] = '0';
        p[1] = 'x';
        hex8(static_cast<std::uint32_t>(offset), p + 2);
        p[10] = ':';
        p[11] = ' ';
        for (int g = 0; g < 4; ++g) {
            // Each group of four bytes is read little-endian: 01 02 03 04 prints as 04030201.
            const std::uint32_t word = std::uint32_t(row[g * 4]) | std::uint32_t(row[g * 4 + 1]) << 8
                | std::uint32_t(row[g * 4 + 2]) << 16 | std::uint32_t(row[g * 4 + 3]) << 24;
            hex8(word, p + 12 + g * 9);
            p[12 + g * 9 + 8] = ' ';
        }
        for (int i = 0; i < 16; ++i)
            p[48 + i] = row[i] < 32 ? '.' : static_cast<char>(row[i]);
        p[64] = '\r';
        p[65] = '\n';
    }
    // Bytes above 127 stand for themselves: one Latin-1 character each, never a broken UTF-8
    // sequence.
    return QString::fromLatin1(out.data(), static_cast<int>(out.size()));
}

void hex_dump(QPlainTextEdit* viewer, const unsigned char* bytes, std::size_t count)
{
    viewer->insertPlainText(hex_dump_text(bytes, count));
}

} // namespace crashrpt
