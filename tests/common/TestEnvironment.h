#pragma once

// Sets the environment of the test programs (locale, paths of the fixtures
// and peers) before the application object exists. QT_QPA_PLATFORM is kept
// when the caller set it (screenshots under Xvfb use xcb); ZK_TEST_LOCALE,
// when set, takes the place of the fixed locale.
void applyTestEnvironment();
