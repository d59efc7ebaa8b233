unit Intf;
{$mode delphi}
interface
type
  IShape = interface
    function Area: Double;
  end;
  IDrawable = interface(IInterface)
    ['{12345678-1234-1234-1234-123456789012}']
    procedure Draw; stdcall;
    property Visible: Boolean read GetVisible write SetVisible;
  end;
  IGuidOnLine = interface(IShape)['{87654321-4321-4321-4321-210987654321}']
    procedure Show; safecall;
  end;
  IDisp = dispinterface
    ['{11111111-2222-3333-4444-555555555555}']
    procedure Go; dispid 201;
  end;
  IForward = interface;
implementation
end.
