# `make demo`: the test-origin program against the project's own loopback
# service (scripts/demo.py), with a sample page that signs in and a feed that
# brings new notices on every request.
add_custom_target(demo
  COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/scripts/demo.py"
          "$<TARGET_FILE:vidrana-desktop-test>" "${VIDRANA_TEST_ORIGIN}"
  DEPENDS vidrana-desktop-test
  USES_TERMINAL
  VERBATIM)
