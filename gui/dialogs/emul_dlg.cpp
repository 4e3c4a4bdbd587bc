/*
 * Collects emulator launch settings: the emulator path, a settings file, a panel choice (0 for
 * "None", panel i at i + 1) and the init-stop flag. The fields are prefilled from
 * emulator_settings::load() and written back with save() only when Run is pressed. Run is enabled
 * only while the path is not empty. The hidden "Don't show" box keeps its state only in a
 * file-level variable for the life of the process.
 */
#include "gui/dialogs/emul_dlg.h"

#include "ui_emul_dlg.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"
#include "zelta7/zelta7.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The hidden "Don't show" box between two openings of the dialog; never saved.
bool dont_show = true;

} // namespace

emul_dlg::emul_dlg(QWidget* parent, const zelta7* root) : QDialog(parent), ui_(std::make_unique<Ui::emul_dlg>())
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    setSizeGripEnabled(false);

    connect(ui_->run, &QPushButton::clicked, this, &emul_dlg::on_ok);
    connect(ui_->cancel, &QPushButton::clicked, this, &emul_dlg::on_cancel);
    connect(ui_->browse_path, &QPushButton::clicked, this, &emul_dlg::on_path_browse);
    connect(ui_->browse_sett, &QPushButton::clicked, this, &emul_dlg::on_sett_browse);
    // A path typed by hand enables "Run" as one chosen with "..." does.
    connect(ui_->path, &QLineEdit::textChanged, this, &emul_dlg::update_run);
    // The box stays hidden, yet its state is still read and stored on Run.
    ui_->show->hide();

    // "None" takes index 0, so panel i of root appears at index i + 1; without a root only "None"
    // is listed.
    ui_->panels->addItem(to_qstring(tr_utf8("emul_dlg", "None")));
    if (root != nullptr)
        for (std::size_t i = 0; i < root->panels.child_count(); ++i)
            ui_->panels->addItem(to_qstring(root->panels[i].display_name()));

    const emulator_settings stored = emulator_settings::load();
    ui_->path->setText(to_qstring(stored.emulfolder));
    ui_->settings->setText(to_qstring(stored.settfolder));
    // An index past the list (a panel list of another size, an edited settings file) would
    // leave the selector on no entry at all, which names no panel: "None" instead.
    ui_->panels->setCurrentIndex(stored.pan >= 0 && stored.pan < ui_->panels->count() ? stored.pan : 0);
    ui_->init_stop->setChecked(stored.init_stop);
    ui_->show->setChecked(dont_show);
    // Run's state must follow the path just loaded, which may be empty.
    update_run();

    ui_->run->setFocus();
    install_wheel_filters(this);
}

emul_dlg::~emul_dlg() = default;

QString emul_dlg::path() const
{
    return ui_->path->text();
}

QString emul_dlg::settings_path() const
{
    return ui_->settings->text();
}

int emul_dlg::panel_index() const
{
    // Index 0 means "None", any other index is the panel number plus one.
    return ui_->panels->currentIndex();
}

bool emul_dlg::init_stop() const
{
    return ui_->init_stop->isChecked();
}

emulator_settings emul_dlg::chosen() const
{
    emulator_settings s;
    s.emulfolder = to_std_string(path());
    s.settfolder = to_std_string(settings_path());
    s.pan = panel_index();
    s.init_stop = init_stop();
    return s;
}

void emul_dlg::update_run()
{
    ui_->run->setEnabled(!ui_->path->text().isEmpty());
}

void emul_dlg::on_path_browse()
{
    const QString name = prompt::current().open_file_name(
        this, to_qstring(tr_utf8("emul_dlg", "Select emulator")), QString(), QString());
    // An empty name leaves the field as it was.
    if (!name.isEmpty())
        ui_->path->setText(name);
    update_run();
}

void emul_dlg::on_sett_browse()
{
    const QString name = prompt::current().open_file_name(
        this, to_qstring(tr_utf8("emul_dlg", "Select settings file")), QString(), QString());
    if (!name.isEmpty())
        ui_->settings->setText(name);
    update_run();
}

void emul_dlg::on_ok()
{
    // Only Run stores the choices; a cancel stores nothing and keeps the previous "Don't show"
    // state.
    chosen().save();
    dont_show = ui_->show->isChecked();
    accept();
}

void emul_dlg::on_cancel()
{
    reject();
}
