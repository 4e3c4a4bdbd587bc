// The flow-diagram view of a subprogram: nodes of program text (an Init node where the
// program starts, plain nodes, conditions, jumps and time-outs) joined by arrows from the
// nodes' exits to the nodes they lead to. Saving walks the diagram from its Init node, writes
// one program text of the nodes' statements and the jumps between them, and parses it into
// the subprogram's blocks; the subprogram keeps that text, its blocks and one record per node,
// from which the diagram is drawn again.
#pragma once

#include "gui/pages/program/program_scene.h"

#include <string>
#include <vector>

// The jump statement written after a branching node: target = func(args).
struct call_line {
    std::string func;
    std::string target;
    // Separated by "; ".
    std::string args;

    // func = key, target = prefix + key, no arguments.
    call_line(const std::string& prefix, const std::string& key);
    void add_arg(const std::string& text);
};

// "\n" + target + " = " + func + "(" + args + ")".
std::string format_call_line(const call_line& line);

class diagram_scene : public program_scene {
    Q_OBJECT
public:
    explicit diagram_scene(QObject* parent);
    ~diagram_scene() override;

    // Draws the subprogram's records again: one node per record with everything it holds,
    // the links between them, routed.
    void do_load(::subprogram& source) override;
    // Stores the diagram: everything is checked and the text parsed before anything of the
    // subprogram changes; a diagram without nodes leaves the subprogram without blocks.
    void do_save(::subprogram& target, bool storing_breakpoints) override;

    // The node at which the debugger stands (by the name the text gives its statements)
    // becomes the active block; none while the program is not standing.
    void load_items();

    // Every node: its statements writable, a node without any given ADD(1) under its own
    // name, each jump's needed target present, its first statement named as the node.
    static void check(std::vector<program_block*> items);
    // Appends the text of the node named name and, depth first by exit order, of every node
    // it leads to that visited does not hold yet.
    static std::string generate_diagram_text(const program_scene& scene, std::vector<std::string>& visited,
                                             std::string& text, const std::string& name);

protected:
    // The records alone: a diagram being drawn need not be complete to be undone.
    void take_snapshot(::subprogram& target) override;
};
