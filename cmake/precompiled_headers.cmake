# Precompiled headers: the outside headers (Qt, GoogleTest, the standard library)
# that nearly every object of a target parses again. Project headers stay out:
# they change often, and each change would rebuild the header and all its target.
set(orv_pch_core
  <algorithm> <functional> <map> <memory> <optional> <set> <string> <utility> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
  <QPointer> <QSet> <QString> <QStringList> <QTextStream> <QTimer> <QVariant>)
set(orv_pch_gui <QColor> <QFont> <QFontMetrics> <QImage> <QPainter> <QPixmap>)
set(orv_pch_widgets
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit>
  <QListWidget> <QMenu> <QMessageBox> <QPushButton> <QTreeWidget> <QVBoxLayout> <QWidget>)
set(orv_pch_test <QSignalSpy> <QTemporaryDir> <QTest> <gmock/gmock.h> <gtest/gtest.h>)

# kind: core (QtCore only), gui, widgets or test (widgets and the test frameworks).
function(orv_precompile_headers target kind)
  set(headers ${orv_pch_core})
  if(kind STREQUAL "gui" OR kind STREQUAL "widgets" OR kind STREQUAL "test")
    list(APPEND headers ${orv_pch_gui})
  endif()
  if(kind STREQUAL "widgets" OR kind STREQUAL "test")
    list(APPEND headers ${orv_pch_widgets})
  endif()
  if(kind STREQUAL "test")
    list(APPEND headers ${orv_pch_test})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # A header the compiler refuses (one made with other macros, say from a compiler
  # cache) only costs its time: the sources then read the headers themselves.
  target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
endfunction()

orv_precompile_headers(orv_platform widgets)
orv_precompile_headers(orv_editor_text gui)
orv_precompile_headers(orv_editor_scheme gui)
orv_precompile_headers(orv_editor widgets)
orv_precompile_headers(orv_shell_common widgets)
orv_precompile_headers(orv_shell widgets)
orv_precompile_headers(orv_aids widgets)
orv_precompile_headers(orv_tools widgets)
orv_precompile_headers(orv_wizard_core widgets)
if(ORV_TEST_BUILD)
  foreach(target orv_platform_tests orv_editor_text_tests orv_editor_scheme_tests
                 orv_editor_control_tests orv_shell_tests orv_aids_tests orv_tools_tests
                 orv_wizards_tests)
    if(TARGET ${target})
      orv_precompile_headers(${target} test)
    endif()
  endforeach()
endif()
