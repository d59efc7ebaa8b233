unit Gen;
{$mode objfpc}
interface
type
  generic TList<T> = class
    procedure Add(const Item: T);
  end;
  TIntList = specialize TList<Integer>;
  generic TPair<TKey, TValue> = record
    Key: TKey;
    Value: TValue;
  end;
  TNested = specialize TList<specialize TPair<string, Integer>>;
  TApart = specialize TList<specialize TList<Integer> >;
  generic TBox<T: class; U: record> = class(specialize TList<T>)
  end;
implementation
procedure Test;
begin
  L := specialize TList<Integer>.Create;
  if A < B then X := C > D;
  if (I<N) and (J>M) then Inc(I);
end;
end.
