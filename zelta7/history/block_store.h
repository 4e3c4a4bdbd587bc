// The block store: the block history of the open configuration, one process-wide history
// that the project file keeps and every processor write renews, and the hot-load check that
// compares a configuration with it.
#pragma once

#include "zelta7/history/history_data.h"

#include <memory>
#include <vector>

class channel;
class zelta7;

class block_store {
public:
    // The process-wide history, made on first use.
    static history_data& instance();
    // A heap copy of the store.
    static std::unique_ptr<history_data> snapshot();
    // Puts a snapshot back.
    static void restore(std::unique_ptr<history_data> copy);
    static void replace(const history_data& h);
    static void replace(history_data&& h);
    // A fresh, empty history.
    static void reset();
    // A copy of the record at the reference's flat address; a default record for none and
    // for addresses of 2378 or more.
    static block_store_record get_record(const cnumber& ref);
    // Ignored for none and for addresses of 2378 or more.
    static void set_record(const cnumber& ref, const block_store_record& record);
};

// Puts a snapshot of the store back when the scope ends, however it ends.
class block_store_restore {
public:
    block_store_restore();
    block_store_restore(const block_store_restore&) = delete;
    block_store_restore& operator=(const block_store_restore&) = delete;
    ~block_store_restore();

private:
    std::unique_ptr<history_data> saved_;
};

// The output channels whose physical outputs a hot load of root would touch, against the
// store and against device_history, the block history read from the processor. A channel
// may stand more than once. The store and real_mode are as they were afterwards, also when
// the check ends by an exception.
void hot_verify_config(std::vector<channel*>& result, zelta7& root, const history_data& device_history);
