// The "Block props" dialog: the properties of one block of a program scene in a property
// sheet. It edits a copy of the block; the block takes the copy back when the dialog is
// accepted, which it is only with a name no other block of the scene and no public name of
// the program holds. It keeps its geometry and the sheet's name column for the next time.
#pragma once

#include "gui/pages/program/program_block.h"

#include <QDialog>

#include <memory>

namespace Ui {
class block_dlg;
}

class object_props;
class prog_blocks_props_editor;
class program_scene;
class schema_scene;

class block_dlg : public QDialog {
    Q_OBJECT
public:
    block_dlg(program_scene* scene, program_block* item);
    ~block_dlg() override;

    // Refuses a name of another block (without regard to case) or, when the name changed, one
    // the program's public names hold, with the program's exception: the dialog stays open.
    void accept() override;

    // The edited copy.
    const program_block& edited() const { return block_; }
    program_block& edited() { return block_; }
    object_props* props() const { return props_; }
    prog_blocks_props_editor* sheet() const;

private:
    std::unique_ptr<Ui::block_dlg> ui_;
    program_scene* scene_;
    program_block block_;
    program_block* item_;
    object_props* props_ = nullptr;
    // The sheet's scene while the dialog lives: the sheet keeps it bound.
    std::unique_ptr<schema_scene> sheet_scene_;
};
