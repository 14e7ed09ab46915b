// The main window's controls by name, and the table of which event of which control runs which
// handler. The GUI and the command line dispatch through the same table, so `--set AmountBar=60`
// does exactly what moving the slider does.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "forms/Controls.h"
#include "forms/MenuList.h"

namespace tessarik {

struct Program;

enum class Event { Change, Click };

using Handler = void (*)(Program& program, Control* sender);

struct EventBinding {
  std::string control;
  Event event;
  Handler handler;
};

// Control names are matched without regard to case (language files and project tools spell them
// freely); each name is registered once.
class ControlRegistry {
 public:
  void Add(Control& control);
  void Bind(const std::string& controlName, Event event, Handler handler);

  Control* Find(const std::string& name) const;
  template <typename T>
  T* FindAs(const std::string& name) const { return dynamic_cast<T*>(Find(name)); }

  // The handler bound to an event, or nullptr.
  Handler HandlerFor(const std::string& name, Event event) const;

  // The handler that a click on any item of a run-time menu runs, with the item as sender.
  void BindMenu(const MenuList& menu, Handler handler) { menuHandlers_[&menu] = handler; }
  // The menu's handler, or nullptr.
  Handler MenuHandler(const MenuList& menu) const;
  const std::vector<Control*>& All() const { return ordered_; }
  const std::vector<EventBinding>& Bindings() const { return bindings_; }

 private:
  std::map<std::string, Control*> byName_;  // key: lower-case name
  std::vector<Control*> ordered_;
  std::vector<EventBinding> bindings_;
  std::map<const MenuList*, Handler> menuHandlers_;
};

}  // namespace tessarik
