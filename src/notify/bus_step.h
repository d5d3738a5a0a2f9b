#pragma once

#include <gio/gio.h>

#include <chrono>
#include <memory>

#include "glib/free_with.h"
#include "glib/object_owner.h"

namespace notify {

using ContextOwner =
    std::unique_ptr<GMainContext, glib::FreeWith<GMainContext, g_main_context_unref>>;
using GSourceOwner = std::unique_ptr<GSource, glib::FreeWith<GSource, g_source_unref>>;

// One asynchronous step of a bus exchange, run on a main context private to
// the caller: the step's callback lands here, and a timer cancels the step
// when it outlasts its limit. The wait always ends with the callback, which
// GIO runs promptly once cancelled, so nothing is left pending on the context.
struct BusStep {
  GAsyncResult* result = nullptr;
};

// The callback of every step: keeps the result for run_bus_step.
void bus_step_finished(GObject* source, GAsyncResult* result, gpointer step);

// The timer's callback: cancels the GCancellable it is given.
gboolean cancel_bus_step(gpointer cancellable);

// Starts one step, waits for it on `context` (the calling thread's default
// context, where the step reports) and finishes it. The step's result goes as
// soon as it is finished: it may hold a connection, which must be able to go.
template <typename Start, typename Finish>
auto run_bus_step(GMainContext* context, std::chrono::milliseconds limit, Start start,
                  Finish finish) {
  auto cancellable = glib::adopt_object(g_cancellable_new());
  BusStep step;
  GSourceOwner timer(g_timeout_source_new(static_cast<guint>(limit.count())));
  g_source_set_callback(timer.get(), cancel_bus_step, cancellable.get(), nullptr);
  g_source_attach(timer.get(), context);
  start(cancellable.get(), &step);
  while (step.result == nullptr) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer.get());
  auto result = glib::adopt_object(step.result);
  return finish(result.get());
}

}  // namespace notify
