#pragma once

#include <QObject>
#include <functional>

// No exception may pass through Qt, so every handler that can raise one is connected by way of these.

namespace nolta::qm3100::ui {

using Handler = std::function<void()>;

/// Runs the handler. What it raises is logged and shown in an error box.
void runGuarded(const Handler& handler);

/// The handler as something that Qt may call.
Handler guarded(Handler handler);

/// Connects a guarded handler for as long as the sender lives: `on(button, &QPushButton::clicked, [this] { ... })`.
template <typename Sender, typename Signal>
void on(Sender* sender, Signal signal, Handler handler)
{
    QObject::connect(sender, signal, sender, [handler = std::move(handler)] { runGuarded(handler); });
}

}  // namespace nolta::qm3100::ui
