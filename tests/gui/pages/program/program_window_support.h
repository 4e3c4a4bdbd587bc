// The real main window for the program pages' tests: the project saved as a file's bytes and
// loaded back from a saved file, as the user's next session would read it.
#pragma once

#include "gui/pages/channels/channel_window_support.h"

#include "zelta7/program/program.h"

namespace test {

class program_pages_window : public channel_pages_window {
protected:
    QByteArray saved_bytes()
    {
        const QString path = file("saved.zlt7");
        EXPECT_TRUE(w().save_config(path));
        return file_bytes(path);
    }
    // Saves the project as the file name and loads that file into loaded.
    void save_and_load(const char* name, zelta7& loaded)
    {
        const QString path = file(name);
        ASSERT_TRUE(w().save_config(path));
        s11n::storage tree;
        s11n::xml::read_file(QFile::encodeName(path).toStdString(), tree);
        loaded.load(tree);
    }
    program& prog() { return root().prog; }
};

} // namespace test
