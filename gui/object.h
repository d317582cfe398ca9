// Components: the base of everything a form file can create, the handler
// table that binds event names to a form's methods, and the registry of
// component classes the loader creates by class name.
#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "gui/exception.h"
#include "gui/formfile.h"

namespace gui {

class Object;
class Form;

// The signature of every ordinary event.
using NotifyEvent = std::function<void(Object* sender)>;

// Handler methods of one form class by name. Each form class fills its
// table in Form::BindHandlers; the loader looks handlers up by the names
// the form file gives. A handler may have any signature; an event asks
// for the signature it fires (NotifyEvent for ordinary events).
class HandlerTable {
 public:
  template <class F, class... Args>
  void Add(const std::string& name, F* form, void (F::*method)(Args...)) {
    entries_[name] = std::function<void(Args...)>(
        [form, method](Args... args) { (form->*method)(std::forward<Args>(args)...); });
  }
  // Any callable with the exact std::function type.
  template <class Sig>
  void AddFunction(const std::string& name, std::function<Sig> fn) { entries_[name] = std::move(fn); }

  bool Has(const std::string& name) const { return entries_.count(name) != 0; }

  // The handler called `name` as a std::function<Sig>; raises EFormError
  // when there is none or it has another signature.
  template <class Sig>
  std::function<Sig> Get(const std::string& name, const std::string& event, int line = 0) const {
    auto it = entries_.find(name);
    if (it == entries_.end())
      throw EFormError("no handler '" + name + "' for event " + event, line);
    if (auto* fn = std::any_cast<std::function<Sig>>(&it->second)) return *fn;
    throw EFormError("handler '" + name + "' has the wrong signature for event " + event, line);
  }

 private:
  std::map<std::string, std::any> entries_;
};

// Base of components (controls, forms and non-visual ones such as timers).
class Object {
 public:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // The class name a form file uses for it ("TPanel").
  virtual const char* ClassName() const = 0;
  // The form that owns it (nullptr for a form itself or a free component).
  Form* OwnerForm() const { return owner_; }
  void SetOwnerForm(Form* f) { owner_ = f; }

  int Tag() const { return tag_; }
  void SetTag(int t) { tag_ = t; }

  // Applies one property read from a form file. Returns false when this
  // class has no such property (the loader then reports it); raises
  // EFormError for a value of the wrong kind. Derived classes handle
  // theirs and pass the rest to the base.
  virtual bool SetProperty(const std::string& name, const formfile::Value& value);
  // Binds one event ("OnClick") to the handler `handler` of the table.
  // Returns false for an unknown event name.
  virtual bool BindEvent(const std::string& event, const std::string& handler,
                         const HandlerTable& table, int line);
  // Called once the whole form has been read and every window exists.
  virtual void Loaded() {}

 private:
  std::string name_;
  Form* owner_ = nullptr;
  int tag_ = 0;
};

// The component classes the loader can create, by class name. The library
// registers its own; other subsystems add theirs (before a form that uses
// them is created), e.g.
//   gui::RegisterComponentClass<image::PMultiImage>("TPMultiImage");
using ComponentFactory = std::function<std::unique_ptr<Object>()>;
void RegisterComponentFactory(const std::string& className, ComponentFactory factory);
template <class T>
void RegisterComponentClass(const std::string& className) {
  RegisterComponentFactory(className, [] { return std::unique_ptr<Object>(new T()); });
}
// nullptr for an unknown class.
std::unique_ptr<Object> CreateComponent(const std::string& className);

}  // namespace gui
