/*
 * Keeps the main window's controls in a map keyed by lower-cased name, plus a list in registration
 * order, and a list of event bindings that is searched linearly. Bind checks the name through
 * Find, so a control must be added before anything is bound to it.
 */
#include "job/ControlRegistry.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/Format.h"

namespace tessarik {

void ControlRegistry::Add(Control& control) {
  // The lower-cased key makes "AmountBar" and "amountbar" collide. The throw comes before the
  // push_back, so ordered_ never gets a duplicate.
  auto [it, inserted] = byName_.emplace(Lower(control.name), &control);
  if (!inserted) throw std::logic_error("control registered twice: " + control.name);
  ordered_.push_back(&control);
}

void ControlRegistry::Bind(const std::string& controlName, Event event, Handler handler) {
  if (Find(controlName) == nullptr) throw std::logic_error("binding for unknown control: " + controlName);
  bindings_.push_back({controlName, event, handler});
}

Control* ControlRegistry::Find(const std::string& name) const {
  auto it = byName_.find(Lower(name));
  return it == byName_.end() ? nullptr : it->second;
}

Handler ControlRegistry::HandlerFor(const std::string& name, Event event) const {
  const std::string key = Lower(name);
  for (const EventBinding& binding : bindings_) {
    // The first binding added for the control and event wins. A later Bind for the same pair is
    // stored but never returned here.
    if (binding.event == event && Lower(binding.control) == key) return binding.handler;
  }
  return nullptr;
}

Handler ControlRegistry::MenuHandler(const MenuList& menu) const {
  auto it = menuHandlers_.find(&menu);
  return it == menuHandlers_.end() ? nullptr : it->second;
}

}  // namespace tessarik
