#pragma once
// The organisation handbooks of the accounting wing in the form registry: "MyOrgan" (own
// organisations) and "Enterprise" (organisations), and the page contents they show.
namespace ui {

void registerOrganisationForms();

} // namespace ui
