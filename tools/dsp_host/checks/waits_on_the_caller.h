// Host behaviours in which a lifecycle call comes from where a wait of the
// plug-in's would wait on its own caller: a component's DllMain (the loader
// lock held), a hook on the plug-in's window thread, a host window's handler of
// a message that thread sent, configure while a hook blocks that thread, and
// quit while a modal loop (the system menu) runs on that thread.
// Every call must come back within a second. Rows of host_behaviours.cpp.
#pragma once
#include "tools/dsp_host/checks/behaviour_row.h"

bool quit_in_component_detach(BehaviourRow& row);
bool quit_in_component_detach_with_init(BehaviourRow& row);
bool quit_and_init_on_window_thread(BehaviourRow& row);
bool quit_in_message_sent_during_init(BehaviourRow& row);
bool configure_while_window_thread_blocked(BehaviourRow& row);
bool init_in_component_attach(BehaviourRow& row);
bool quit_with_the_system_menu_open(BehaviourRow& row);
