// Picks the tray the desktop shows. The StatusNotifierItem comes first: GNOME with its indicator
// extension, KDE and the Wayland panels show only that, and KDE would show an XEmbed icon a
// second time through its proxy. The XEmbed icon serves the X11 panels that have no watcher, and
// takes over whenever the watcher goes.

#include <cstdio>

#include "shell/hosts/gtk/tray.hpp"
#include "shell/hosts/gtk/tray_status_icon.hpp"
#include "shell/hosts/gtk/tray_status_notifier.hpp"

namespace brisvane::shell::desktop {

namespace {

class SelectedTray final : public Tray {
 public:
  explicit SelectedTray(Actions actions) : actions_(std::move(actions)), status_icon_(actions_) {
    auto item = StatusNotifierTray::create(actions_, [this] { choose(); });
    if (item) {
      item_ = std::move(item.value());
    } else {
      std::fprintf(stderr, "brisvane: no session bus for the tray (%s); using an XEmbed icon\n",
                   item.error().c_str());
    }
    choose();
  }

  bool is_shown() const override {
    return (item_ && item_->is_shown()) || status_icon_.is_embedded();
  }

 private:
  void choose() {
    const bool item_decides = item_ && (!item_->is_settled() || item_->is_shown());
    status_icon_.set_visible(!item_decides);
  }

  Actions actions_;
  StatusIconTray status_icon_;
  // After the icon: it may call choose(), which touches the icon, until it is gone.
  std::unique_ptr<StatusNotifierTray> item_;
};

}  // namespace

std::unique_ptr<Tray> Tray::create(Actions actions) {
  return std::make_unique<SelectedTray>(std::move(actions));
}

}  // namespace brisvane::shell::desktop
