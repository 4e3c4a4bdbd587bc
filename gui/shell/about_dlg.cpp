#include "gui/shell/about_dlg.h"

#include "gui/shell/main_window.h"
#include "platform/file_version_info.h"
#include "ui_about_dlg.h"

#include <QDesktopServices>
#include <QPixmap>
#include <QUrl>

// The dialog's picture lives in a resource of the static GUI library; naming its initialiser
// here links it in wherever the dialog is.
static void init_about_resources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(about);
        return true;
    }();
    (void)done;
}

about_dlg::about_dlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::about_dlg>())
{
    ui_->setupUi(this);
    // Title bar and system menu only: no context-help button, no minimise or maximise; the
    // close box stays, as the system menu brings it on every desktop.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    init_about_resources();
    ui_->icon->setPixmap(QPixmap(QStringLiteral(":/images/zcfg7.png")));
    ui_->version->setText(tr("Version %1").arg(QString::fromStdString(file_version_info().version_text())));
    connect(ui_->label, &QLabel::linkActivated, this, &about_dlg::on_open_url);
    install_wheel_filters(this);
}

about_dlg::~about_dlg() = default;

void about_dlg::on_open_url(const QString& link)
{
    QDesktopServices::openUrl(QUrl(link));
}
