#pragma once
// The windows of the offender groups, the preventive-registration card and the photos in the
// registry:
//     openForm("VW_Groups")                       the groups' list "ofrmViewerListGroups", modeless
//     openForm("ListEditGroups", {id, listWindow}) the group's editor "ofrmListEditGroups", modal;
//                                                  listWindow an oform* or nothing
//     openForm("ListEditDop", {personId, workArea})  the card "ofrmListEditDop", modal
//     openForm("ListEditDop2", {personId, workArea}) the extra details "ofrmListEditDop2", modal
//     openForm("Foto", {workArea, field, caption})   the photo window "ofrm<field>", modeless
// `workArea` is the alias over Person standing on the person, whose pending change the opening
// editor's Save stores and Cancel drops. The group's editor opens the minors' list "VW_Children"
// as its member picker and the minor's editor "ListEditChildren", both through the registry.
namespace ui {

void registerGroupForms();

} // namespace ui
