#pragma once

#include <QString>

// The values of an installation that are not the shop's settings and not
// part of the program: service hosts, the update server's access, the
// default customer password, the supplier's web pages, the updater's public
// key. They live in install.ini in the program folder, section [Install];
// a missing file or key reads as the empty text.
//
// Keys:
//   CalcServiceHost1, CalcServiceHost2   calculation service, host[:port]
//   PublicServiceHost                     public order and status service, host[:port]
//   UpdateFtpHost, UpdateFtpUser, UpdateFtpPassword   built-in update-server access
//   DefaultCustomerPassword               customer password when KundenID is missing
//   PartnerFtpHost, PartnerFtpUser, PartnerFtpPassword
//                                         the partner's order inbox of an export-master
//                                         installation (host[:port]; user default "vurma")
//   ExportMasterCalcUser, ExportMasterCalcPassword
//                                         the calculation account of an export-master
//                                         installation (user number, password)
//   WebLink0, WebLink2, WebLink3, WebLink4   the supplier's web pages
//   UpdaterPublicKey                      PEM file (relative to the program folder) that
//                                         signs downloaded updaters
//   RemoteSupportProgram                  remote-support program in the program folder
//   ReturnsPortalAddress                  the returns portal (scheme, host and path before
//                                         its "/landingPage")
//   CatalogueDisplaySubConfig, CatalogueDisplay1 to CatalogueDisplay4
//                                         the sub-configuration whose catalogue display
//                                         shows other codes and firm names, and its rows
//                                         "manufacturer code;code shown;firm name"
//   FacetValueCustomers                   customer numbers (separated by commas, semicolons
//                                         or blanks) that may always enter a facet value
namespace InstallSettings {

QString fileName(); // Init::ProgramDir + "/install.ini"
QString value(const QString &key);

} // namespace InstallSettings
