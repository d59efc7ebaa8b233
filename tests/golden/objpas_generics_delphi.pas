unit GenD;
{$mode delphi}
interface
uses Generics.Collections;
type
  TCache<TKey, TValue: class, constructor> = class(TDictionary<TKey, TValue>)
  public
    function Get<T>(const Key: TKey): T;
  end;
  TMatrix = TArray<TArray<Double>>;
implementation
function TCache<TKey, TValue>.Get<T>(const Key: TKey): T;
begin
  Result := Default(T);
  Items := TList<TPair<string, Integer>>.Create;
end;
end.
