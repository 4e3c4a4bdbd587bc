#include "gui/shell/main_window.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "comm/protocol.h"
#include "comm/debugger/debug_session.h"
#include "gui/dialogs/watch_editor.h"
#include "gui/framework/editor.h"
#include "gui/framework/event_filters.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/error_box.h"
#include "gui/shell/prompt.h"
#include "gui/shell/validator_editor.h"
#include "platform/launch.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdint>
#include <string>
#include <string_view>

main_window::main_window(const QStringList& arguments)
    : project_extension_(QStringLiteral(".zlt7")),
      data_extension_(QStringLiteral(".dat")),
      project_filter_(tr("Configuration files (*%1)").arg(project_extension_)),
      data_filter_(tr("Data files (*%1)").arg(data_extension_)),
      default_project_name_(tr("New project")),
      clock_([] { return QDateTime::currentDateTime(); })
{
    // The size of a first start; a geometry saved by an earlier run replaces it.
    resize(1024, 700);
    read_settings();
    create_actions();
    create_menus();
    create_toolbars();
    create_status_bar();
    create_central_area();
    create_docks(0);
    create_docks(1);
    create_editors();
    {
        QSettings s(QStringLiteral("zcfg7"), QString());
        for (view_editor* page : pages_)
            page->restore_state(s);
    }
    create_docks(2);
    restore_win_state();
    update_title();

    try {
        if (arguments.size() == 2)
            open_file(arguments[1]);
        else
            new_config();
    } catch (...) {
        show_exception(this, std::current_exception(), error_context::main_window);
        new_config();
    }
    // An open that stopped without an error leaves no configuration either; the window never
    // starts without one.
    if (!root_)
        new_config();
}

main_window::~main_window()
{
    idle_ = false;
    // An emulator this window started goes with it, however the window ends.
    end_emulator_process();
    // Nothing may leave a destructor; settings that cannot be written are simply not kept.
    try {
        write_settings();
    } catch (...) {
    }
    // The members, the configuration among them, go before the widgets that Qt deletes after
    // this body: the pages, the trees and the docks, which show the configuration, go first.
    release_configuration();
    editors_.clear();
    pages_.clear();
    empty_page_ = nullptr;
    editor_stack_ = nullptr;
    delete central_area_;
    central_area_ = nullptr;
    project_tree_ = nullptr;
    elements_tree_ = nullptr;
    watch_view_ = nullptr;
    validator_view_ = nullptr;
    search_view_ = nullptr;
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete dock;
}

void main_window::create_status_bar()
{
    statusBar()->showMessage(tr("Ready"));
    for (int i = 0; i < 3; ++i) {
        status_labels_[i] = new QLabel(this);
        status_labels_[i]->setMinimumWidth(250);
    }
    status_labels_[3] = new QLabel(tr("RES"), this);
    status_labels_[3]->setToolTip(tr("Reserved processor"));
    status_labels_[4] = new QLabel(tr("BLK"), this);
    status_labels_[4]->setToolTip(tr("Blocks enabled"));
    status_labels_[5] = new QLabel(tr("PWR"), this);
    status_labels_[5]->setToolTip(tr("Check power errors"));
    for (QLabel* label : status_labels_)
        statusBar()->addPermanentWidget(label, 0);
}

void main_window::create_docks(int step)
{
    auto add_dock = [this](const QString& title, const char* name, Qt::DockWidgetArea area, QWidget* content) {
        auto* dock = new QDockWidget(title, this);
        dock->setObjectName(QLatin1String(name));
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        dock->setWidget(content);
        addDockWidget(area, dock);
        view_menu_->addAction(dock->toggleViewAction());
        return dock;
    };

    if (step == 0) {
        auto* box = new QWidget(this);
        auto* layout = new QVBoxLayout(box);
        project_tree_ = new QTreeView(box);
        project_tree_->setHeaderHidden(true);
        layout->addWidget(project_tree_);
        add_dock(tr("Project"), "ProjectDock", Qt::LeftDockWidgetArea, box);
    } else if (step == 1) {
        elements_tree_ = new QTreeView(this);
        elements_tree_->setHeaderHidden(true);
        elements_tree_->setDragEnabled(true);
        elements_tree_->setDragDropMode(QAbstractItemView::DragOnly);
        connect(elements_tree_, &QTreeView::clicked, elements_tree_, &QTreeView::expand);
        connect(elements_tree_, &QTreeView::doubleClicked, this, &main_window::on_insert_element);
        add_dock(tr("Elements"), "ChannelsDock", Qt::RightDockWidgetArea, elements_tree_);
    } else {
        watch_view_ = new watch_editor(this);
        // Its tool bar and table would otherwise set a floor under the window's height; like
        // the other docks it may be squeezed and scrolls instead.
        watch_view_->setMinimumSize(1, 1);
        connect(watch_view_->table(), &QTableWidget::cellChanged, this, qOverload<int, int>(&main_window::on_add_watch));
        connect(watch_view_, &watch_editor::changed, this, qOverload<>(&main_window::on_add_watch));
        connect(watch_view_, &watch_editor::set_hand_value, this, &main_window::on_set_hand_value);
        watch_dock_ = add_dock(tr("Parameters states and values"), "WatchDock", Qt::RightDockWidgetArea, watch_view_);
        search_dock_ = add_dock(tr("Search results"), "SearchDock", Qt::RightDockWidgetArea, new QWidget(this));
        validator_view_ = new validator_editor(this);
        connect(validator_view_, &validator_editor::select, this, &main_window::on_validator_select);
        validator_dock_ = add_dock(tr("Validator errors"), "ValidatorDock", Qt::BottomDockWidgetArea, validator_view_);
        validator_dock_->hide();
        install_search_editor();

        connect(&deb_timer_, &QTimer::timeout, this, &main_window::on_deb_timer);
        connect(&terminate_timer_, &QTimer::timeout, this, &main_window::on_terminate_timer);
        connect(&pulse_timer_, &QTimer::timeout, this, &main_window::on_deb_pulse_timer);
        connect(&autosave_timer_, &QTimer::timeout, this, &main_window::on_autosave_timer);
        pulse_timer_.start(150);
        autosave_timer_.start(600000);
    }
}

bool main_window::event(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        idle_scope idle(*this);
        update_actions();
    }
    return QMainWindow::event(e);
}

// ---- change tracking --------------------------------------------------------------------

namespace {

std::unique_ptr<zelta7> copy_of(const zelta7& root)
{
    auto copy = std::make_unique<zelta7>();
    *copy = root;
    return copy;
}

// Both programs' generated blocks are made afresh first, so that only what the user
// changed counts.
bool differs(zelta7* root, zelta7* copy)
{
    if (!copy || !root)
        return false;
    program::generate_blocks(*copy, copy->prog.generated());
    program::generate_blocks(*root, root->prog.generated());
    return !root->equals(*root, *copy);
}

// Feeds a storage tree to a hash in the writer's order, each name and value with its length
// and each node closed, so that two trees give one digest only when they write one file.
// Small pieces gather in a buffer: one call of the hash per piece cost more than the hashing.
class tree_digest {
public:
    tree_digest() : hash_(QCryptographicHash::Md5) { buffer_.reserve(capacity); }

    void add(const s11n::storage& node)
    {
        const s11n::storage::child_view view = s11n::storage::child_view::of(node);
        add(view);
    }

    QByteArray result()
    {
        flush();
        return hash_.result();
    }

private:
    static constexpr std::size_t capacity = 1 << 16;

    void add(const s11n::storage::child_view& node)
    {
        put_text(node.name);
        put_text(node.value);
        // A packed entry's children are one block of bytes that one content always packs the
        // same way: they go in as they are.
        if (node.node == nullptr) {
            buffer_.push_back('\2');
            put_text(node.content);
            return;
        }
        buffer_.push_back(node.is_binary() ? '\1' : '\0');
        s11n::storage::child_walk walk(node);
        s11n::storage::child_view child;
        while (walk.next(child)) {
            buffer_.push_back('(');
            add(child);
        }
        buffer_.push_back(')');
        if (buffer_.size() >= capacity)
            flush();
    }

    void put_text(std::string_view text)
    {
        const std::uint64_t n = text.size();
        buffer_.append(reinterpret_cast<const char*>(&n), sizeof n);
        if (text.size() >= capacity) {
            flush();
            hash_.addData(text.data(), static_cast<int>(text.size()));
        } else {
            buffer_.append(text.data(), text.size());
        }
    }

    void flush()
    {
        hash_.addData(buffer_.data(), static_cast<int>(buffer_.size()));
        buffer_.clear();
    }

    QCryptographicHash hash_;
    std::string buffer_;
};

} // namespace

QByteArray main_window::project_digest() const
{
    s11n::storage tree;
    root_->save(tree);
    tree_digest digest;
    digest.add(tree);
    return digest.result();
}

void main_window::remember_saved()
{
    if (root_)
        saved_digest_ = project_digest();
}

bool main_window::is_modified()
{
    if (!root_ || !saved_digest_)
        return false;
    return project_digest() != *saved_digest_;
}

void main_window::remember_written()
{
    if (root_)
        written_ = copy_of(*root_);
}

bool main_window::differs_from_written()
{
    return differs(root_.get(), written_.get());
}

// ---- closing ----------------------------------------------------------------------------

void main_window::closeEvent(QCloseEvent* e)
{
    idle_scope idle(*this);

    // A page that rejects its input, or whose store fails, cannot be left: its input is not
    // in the configuration, so the question below is asked even for an unchanged one.
    bool left = false;
    try {
        left = commit_editor();
    } catch (...) {
        show_exception(this, std::current_exception(), error_context::main_window);
        left = false;
    }
    try {
        save_win_state();
    } catch (...) {
        show_exception(this, std::current_exception(), error_context::main_window);
    }

    if (is_modified() || !left) {
        prompt_box box;
        box.icon = QMessageBox::Question;
        box.title = tr("Save confirm");
        box.text = tr("Save configuration?");
        box.buttons << tr("Yes") << tr("No") << tr("Cancel");
        box.default_button = 0;
        box.escape_button = 2;
        box.flags = Qt::WindowFlags(0x103);
        const int answer = prompt::current().message(nullptr, box);
        if (answer == 0) {
            // The window stays open unless the changes are in the file: a cancelled save
            // dialog or a failed write would otherwise lose them.
            bool saved = false;
            try {
                saved = save_config(current_path_);
            } catch (...) {
                show_exception(this, std::current_exception(), error_context::main_window);
            }
            if (!saved) {
                e->ignore();
                return;
            }
        } else if (answer != 1) {
            e->ignore();
            return;
        }
    }

    if (emulator_pid_ > 0 && platform::process_running(static_cast<pid_t>(emulator_pid_))) {
        try {
            on_deb_stop();
        } catch (...) {
            show_exception(this, std::current_exception(), error_context::main_window);
        }
    }
    end_emulator_process();
    QMainWindow::closeEvent(e);
}

void install_wheel_filters(QWidget* w)
{
    auto filter = [w](QWidget* child) {
        child->setFocusPolicy(Qt::StrongFocus);
        child->installEventFilter(new Wheelfilter(w));
    };
    for (QComboBox* c : w->findChildren<QComboBox*>())
        filter(c);
    for (QSpinBox* c : w->findChildren<QSpinBox*>())
        filter(c);
    for (QDoubleSpinBox* c : w->findChildren<QDoubleSpinBox*>())
        filter(c);
    for (QSlider* c : w->findChildren<QSlider*>())
        filter(c);
}
