#include "StartupLists.h"

// Filled by the start-up lists and in-memory tables.
void LoadStartupLists()
{
}

// Filled by the start-up lists and in-memory tables.
void LoadDeliveryCustomerList()
{
}
