#pragma once
// The adults' and other offenders' windows in the registry, and the copy of a minor into the
// adults' list: the lists "VW_Adult" (window "ofrmViewerListAdult") and "VW_Other"
// ("ofrmViewerListOther"), the editors "ListEditAdult" ("ofrmListEditAdult") and "ListEditOther"
// ("ofrmListEditOther"), and the commands "Children2Adult" and "CopyFromDbf".
//
// Arguments:
//     openForm("VW_Adult"), openForm("VW_Other")       the lists, modeless
//     openForm("ListEditAdult", {id, listWindow})      the editors, modal; listWindow an oform* or
//     openForm("ListEditOther", {id, listWindow})      nothing
//     runCommand("Children2Adult", {minorId, workArea})  true when a copy was made
//     runCommand("CopyFromDbf", {table, cursor})         the Id of the last row made
//
// What the editors hand to the windows they open (all through the registry):
//     "ListAdress", "ListEmp", "ListEditDop"   {personId, workArea}
//     "Foto"                                   {workArea, field, caption}
//     "ListEditProtokol"                       {materialId} to edit, {materialId, editor} after an add
//     "ListEditChildren"                       {minorId}
//     "VW_Children" (as a picker)              {receiver (a QWidget* whose "Value" is the minor), "Id"}
//     "prnPostanovil" (a command)              {materialId, "Входящий материал\<template file>"}
//     "prnZaprosPerson"                        {personId};  "WordListMenu" for the lists' print menus
namespace ui {

void registerAdultForms();

} // namespace ui
