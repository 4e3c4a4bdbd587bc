// What the channel container, the analog channel checks and the program checks read of the
// parts of a configuration that are built apart from them: the channels and the program of a
// configuration root, the value tables, the regulators and the network nodes.
//
// Every such question goes through one check_environment, so that the checks read the same
// whatever holds the answer, and so that tests can stand in for a configuration.
#pragma once

#include "zelta7/cnumber.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class channels;
class program;
class zelta7;

// What the program checks read of a regulator.
struct regulator_view {
    bool enabled = false;
    bool casc = false;      // the cascade flag
    std::uint32_t type = 0; // PI 0, PID 1
    cnumber output;
    cnumber out_plus;
    cnumber out_min;
};

class check_environment {
public:
    virtual ~check_environment();

    // The channels and the program of a configuration; null without one.
    virtual channels* config_channels(const zelta7* root) const;
    virtual const program* config_program(const zelta7* root) const;

    // The number of value tables, and the number of values table i (0-based) holds.
    virtual std::size_t table_count(const zelta7* root) const;
    virtual std::size_t table_value_count(const zelta7* root, std::size_t i) const;

    virtual std::size_t regulator_count(const zelta7* root) const;
    virtual regulator_view regulator(const zelta7* root, std::size_t i) const;

    // The channel-group references of every item of every network node, in node order.
    virtual std::vector<cnumber> node_groups(const zelta7* root) const;
    // The 0-based index of the node whose items hold the group named group_id (DI1 ...
    // AO40); -1 for an empty text or when no node holds it.
    virtual int find_channel_node(const zelta7* root, const std::string& group_id) const;

    // The environment in use: the configuration's own unless a test installed another.
    static const check_environment& current();

    // Puts another environment in place for its lifetime.
    class scoped_override {
    public:
        explicit scoped_override(const check_environment& env);
        ~scoped_override();
        scoped_override(const scoped_override&) = delete;
        scoped_override& operator=(const scoped_override&) = delete;

    private:
        const check_environment* previous_;
    };
};

// Shorthands for the questions of the environment in use.
channels* config_channels(const zelta7* root);
const program* config_program(const zelta7* root);
std::size_t config_table_count(const zelta7* root);
std::size_t config_table_value_count(const zelta7* root, std::size_t i);
std::size_t config_regulator_count(const zelta7* root);
regulator_view config_regulator(const zelta7* root, std::size_t i);
// Regulator i has an odd position and the one before it has its cascade flag set: the rule
// of regulator::is_cascade_slave.
bool config_regulator_is_cascade_slave(const zelta7* root, std::size_t i);
std::vector<cnumber> config_node_groups(const zelta7* root);
int config_find_channel_node(const zelta7* root, const std::string& group_id);
// The caption under which messages name network node i (0-based).
std::string config_node_caption(int index);
