/*
 * Gives every component the Tag property and no events by default. It also keeps the registry of
 * factories that CreateComponent uses to build components by class name.
 */
#include "gui/object.h"

#include <map>

namespace gui {

bool Object::SetProperty(const std::string& name, const formfile::Value& value) {
  if (name == "Tag") {
    tag_ = value.AsInt();
    return true;
  }
  return false;
}

bool Object::BindEvent(const std::string&, const std::string&, const HandlerTable&, int) {
  return false;
}

namespace {
std::map<std::string, ComponentFactory>& Factories() {
  // Built on first use, so registrations from other static initializers find it ready; registering
  // a name again replaces its factory.
  static std::map<std::string, ComponentFactory> factories;
  return factories;
}
}  // namespace

void RegisterComponentFactory(const std::string& className, ComponentFactory factory) {
  Factories()[className] = std::move(factory);
}

std::unique_ptr<Object> CreateComponent(const std::string& className) {
  auto& f = Factories();
  auto it = f.find(className);
  if (it == f.end()) return nullptr;
  return it->second();
}

}  // namespace gui
