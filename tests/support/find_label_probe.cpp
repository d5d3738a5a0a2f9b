// A GTK module for GUI tests (GTK_MODULES=<path of this library>): every text
// the find bar's label shows is appended, one a line, to the file named by
// VIDRANA_FIND_LABEL_LOG, so that a test can read what the user reads.

#include <gtk/gtk.h>

#include <cstdio>

namespace {

void label_changed(GObject* label, GParamSpec* /*property*/, gpointer /*data*/) {
  const char* path = g_getenv("VIDRANA_FIND_LABEL_LOG");
  if (path == nullptr) return;
  if (FILE* log = std::fopen(path, "a")) {
    std::fprintf(log, "%s\n", gtk_label_get_text(GTK_LABEL(label)));
    std::fclose(log);
  }
}

// GObject's "notify" takes no hooks: the label is watched from when it is
// first shown.
gboolean widget_realized(GSignalInvocationHint* /*hint*/, guint count, const GValue* values,
                         gpointer /*data*/) {
  if (count < 1) return TRUE;
  auto* object = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (!GTK_IS_LABEL(object)) return TRUE;
  if (gtk_widget_get_ancestor(GTK_WIDGET(object), GTK_TYPE_SEARCH_BAR) == nullptr) return TRUE;
  if (g_object_get_data(object, "find-label-probe") != nullptr) return TRUE;
  g_object_set_data(object, "find-label-probe", object);
  g_signal_connect(object, "notify::label", G_CALLBACK(label_changed), nullptr);
  return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint* /*argc*/, gchar*** /*argv*/) {
  // Its signals exist once the class does.
  g_type_class_ref(GTK_TYPE_LABEL);
  g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, widget_realized,
                             nullptr, nullptr);
}
