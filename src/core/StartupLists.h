#pragma once

// The lists the order entry needs, loaded at start-up and again after every
// catalogue update: edging locks, favourites, stock lenses and the lens
// codes marked for elliptical calculation.
void LoadStartupLists();

// The alternative delivery customers of the brand section.
void LoadDeliveryCustomerList();
