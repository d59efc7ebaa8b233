unit Helpers;
{$mode objfpc}{$modeswitch typehelpers}{$modeswitch advancedrecords}
interface
type
  TObjectHelper = class helper for TObject
    procedure Dump;
  end;
  TListHelper = class helper(TObjectHelper) for Classes.TList
    function Last: Pointer;
  end;
  TIntHelper = type helper for Integer
    function ToString: string;
  end;
  TPointHelper = record helper for TPoint
    function Len: Double;
  end;
implementation
end.
