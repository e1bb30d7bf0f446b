#pragma once

#include <QString>

// What the help and returns buttons of the tool bar open: web pages of the
// installation and the remote-support program of the program folder.
namespace ToolBarLinks {

// The returns portal's landing page: install.ini ReturnsPortalAddress +
// "/landingPage"; empty when the installation has no address.
QString ReturnsPortalPage();

// The remote-support program named by install.ini RemoteSupportProgram, as
// an absolute path in the program folder, when the name is a bare file name
// and that file is an executable file there; empty otherwise.
QString RemoteSupportProgram();

// WebLinks entry index, empty when there is none.
QString WebLink(int index);

// What the buttons do. The returns portal without an address tells the
// operator that the installation lacks it; an empty web link opens nothing;
// remote support without its program opens the support page (WebLinks
// entry 3) instead. A shell that fails is not reported.
void OpenReturnsPortal();
void OpenWebLink(int index);
void StartRemoteSupport();

} // namespace ToolBarLinks
