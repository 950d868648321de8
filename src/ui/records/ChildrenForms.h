#pragma once
// The minors' windows in the registry: the list "VW_Children" (window "ofrmViewerListChildren")
// and the minor's editor "ListEditChildren" (window "ofrmListEditChildren").
//
// Arguments:
//     openForm("VW_Children")                         the list, modeless
//     openForm("VW_Children", {receiver, "Id"})       the list as a modal picker (a QObject*)
//     openForm("ListEditChildren", {id, listWindow})  the editor, modal; listWindow an oform* or nothing
//
// What the editor hands to the windows it opens (all through the registry):
//     "ListAdress", "ListEmp"            {minorId, workArea}   (workArea: the alias over Person
//     "ListEditDop", "ListEditDop2"      {minorId, workArea}    standing on the minor's row, whose
//     "Foto"                             {workArea, field, caption}   pending change the editor's
//     "Children2Adult" (a command)       {minorId, workArea}    Save stores and Cancel drops)
//     "ListEditProtokol"                 {materialId} to edit, {materialId, editor} after an add
//     "ListEditAdult"                    {adultId}
//     "SelectForm"                       the picker over the adults (its result: the adult's Id)
//     "prnPostanovil" (a command)        {materialId, "Входящий материал\<template file>"}
//     "prnZaprosPerson"                  {minorId}
namespace ui {

void registerChildrenForms();

} // namespace ui
